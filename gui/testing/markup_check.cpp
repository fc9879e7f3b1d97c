/*
 * Finds faults in markup in two independent passes that add to one list, tag problems first. The
 * tag pass hops from '<' to '<' and keeps a stack of open element names; reading a tag moves the
 * shared position past its '>', so each search resumes after the tag just read. The reference pass
 * ignores structure and tries every "res:" address in the text against the resources, wherever it
 * stands.
 */
#include "testing/markup_check.h"

#include <regex>
#include <set>

namespace TeGui::testing {
namespace {

const std::set<std::string, std::less<>> kVoidElements = {"input", "img", "br", "hr", "meta", "link"};

struct tag {
  std::string name;
  bool closing = false;
  bool self_closing = false;
};

// Reads the tag starting at `at` (on '<'); quotes inside attributes may hold '>'.
tag read_tag(std::string_view html, std::size_t& at) {
  tag t;
  std::size_t i = at + 1;
  if (i < html.size() && html[i] == '/') {
    t.closing = true;
    ++i;
  }
  // Lower case lets "</DIV>" pair with "<div>" and match the void names. A doctype gets an empty
  // name, since '!' ends it at once, and the caller skips it.
  while (i < html.size() && (std::isalnum(static_cast<unsigned char>(html[i])) || html[i] == '-'))
    t.name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[i++])));
  char quote = 0;
  for (; i < html.size(); ++i) {
    if (quote) {
      if (html[i] == quote) quote = 0;
    } else if (html[i] == '"' || html[i] == '\'') {
      quote = html[i];
    } else if (html[i] == '>') {
      t.self_closing = html[i - 1] == '/';
      break;
    }
  }
  // A tag without its '>' leaves `at` one past the end, where the next find gives npos and ends
  // the walk.
  at = i + 1;
  return t;
}

void check_tags(std::string_view html, std::vector<std::string>& problems) {
  std::vector<std::string> open;
  for (std::size_t at = 0; (at = html.find('<', at)) != std::string_view::npos;) {
    if (html.substr(at, 4) == "<!--") {
      at = html.find("-->", at);
      if (at == std::string_view::npos) return problems.push_back("unclosed comment");
      continue;
    }
    tag t = read_tag(html, at);
    if (t.name.empty()) continue;  // a literal '<' in text
    if (t.closing) {
      // A mismatch leaves the stack as it is, so one slip can give several problems: "<b><i></b>"
      // reports "</b> closes <i>", then both <b> and <i> as never closed.
      if (open.empty() || open.back() != t.name)
        problems.push_back("</" + t.name + "> closes " +
                           (open.empty() ? "nothing" : "<" + open.back() + ">"));
      else
        open.pop_back();
    } else if (!t.self_closing && !kVoidElements.count(t.name)) {
      open.push_back(t.name);
      // Stops on the end tag rather than after it, so that the next round reads it and pops
      // "style".
      if (t.name == "style") at = html.find("</style>", at);  // sheets hold no markup
      if (at == std::string_view::npos) return problems.push_back("unclosed <style>");
    }
  }
  for (const auto& name : open) problems.push_back("<" + name + "> is never closed");
}

void check_references(std::string_view html, const engine::dom::Resources& resources,
                      std::vector<std::string>& problems) {
  static const std::regex reference(R"((res:[A-Za-z0-9_.\-]+))");
  std::string text(html);
  for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it) {
    std::string url = (*it)[1];
    if (!resources.resolve(url)) problems.push_back("missing " + url);
  }
}

}  // namespace

std::vector<std::string> markup_problems(std::string_view html, const engine::dom::Resources& resources) {
  std::vector<std::string> problems;
  check_tags(html, problems);
  check_references(html, resources, problems);
  return problems;
}

}  // namespace TeGui::testing
