/*
 * Turns style sheet text into a flat list of rules, each carrying its selector, its declarations
 * and the media list it was found under. Comments are removed first; then one loop walks the text
 * and hands each statement to a method that returns the position where the walk goes on. An
 * imported sheet is parsed on the spot by a nested parser that writes into the same sheet, so its
 * rules stand where the import stood. The import log is shared by all these parsers and bounds how
 * much a load can pull in.
 */
#include <cctype>

#include "dom/html_names.h"
#include "engine/css/stylesheet.h"

namespace engine::css {
namespace {

// The sheet given by the caller has depth 0 and imports are followed from depths 0 to 7, so a
// chain may reach eight sheets below the first.
constexpr int kMaxImportDepth = 8;
// @media blocks nest at most this deep; a deeper one is skipped whole.
constexpr std::size_t kMaxMediaNesting = 16;

using dom::is_space;

// The result is a view into the same characters, so it lives no longer than the text passed in.
// Text of blanks alone becomes empty.
std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// A run of blanks, line ends included, becomes one space: "1px \n  solid" gives "1px solid".
std::string collapse_blanks(std::string_view text) {
  std::string out;
  for (char c : trim(text)) {
    if (!is_space(c)) {
      out += c;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  return out;
}

std::string strip_comments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      auto end = text.find("*/", i + 2);
      if (end == std::string_view::npos) break;
      // This is the closing '/', which the loop's own step then passes.
      i = end + 1;
      out += ' ';
      continue;
    }
    out += text[i];
  }
  return out;
}

// Index just past the block that opens at `open` ('{'), or the end.
std::size_t block_end(std::string_view text, std::size_t open) {
  // The count starts at the brace under `open`, so `open` must point at one. For "{a{}b}" it goes
  // 1, 2, 1, 0 and the result is 6.
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth == 0) return i + 1;
  }
  return text.size();
}

// The address of an @import: url(x), url("x") or "x".
std::string import_address(std::string_view prelude) {
  // For ` url("a.css")` the parentheses come off first, then the quotes, leaving a.css. When the
  // closing mark is missing, the rest of the prelude is taken.
  prelude = trim(prelude);
  if (prelude.substr(0, 4) == "url(") {
    auto close = prelude.find(')');
    prelude = trim(prelude.substr(4, close == std::string_view::npos ? std::string_view::npos : close - 4));
  }
  if (prelude.size() >= 2 && (prelude.front() == '"' || prelude.front() == '\'')) {
    auto close = prelude.find(prelude.front(), 1);
    prelude = prelude.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
  }
  return std::string(prelude);
}

// Parses one text into a sheet it doesn't own. The sheet, the resolver and the log are held by
// reference and must outlive the parser.
class SheetParser {
 public:
  SheetParser(StyleSheet& sheet, const SheetResolver& resolver, ImportLog& log, int depth)
      : sheet_(sheet), resolver_(resolver), log_(log), depth_(depth) {}

  // One pass over the text: an @media block pushes its media list and its
  // closing brace pops it, so nested blocks are neither recursed into nor
  // scanned twice.
  void parse(std::string_view text, const std::vector<std::string>& media) {
    // The bottom entry is the media list of the sheet itself, and the last one is what new rules
    // receive.
    std::vector<std::vector<std::string>> open{media};
    std::size_t pos = 0;
    while (pos < text.size()) {
      while (pos < text.size() && (is_space(text[pos]) || text[pos] == ';')) ++pos;
      if (pos >= text.size()) break;
      if (text[pos] == '}') {
        // A stray '}' at the top level is skipped without a pop, because `open.back()` needs the
        // bottom entry to stay.
        if (open.size() > 1) open.pop_back();
        ++pos;
        continue;
      }
      // Both methods return a position beyond `pos`, whatever they find, which is what makes the
      // loop end.
      pos = text[pos] == '@' ? at_rule(text, pos, open) : style_rule(text, pos, open.back());
    }
  }

 private:
  std::size_t at_rule(std::string_view text, std::size_t pos, std::vector<std::vector<std::string>>& open) {
    std::size_t name_end = pos + 1;
    while (name_end < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[name_end])) || text[name_end] == '-'))
      ++name_end;
    std::string name = dom::ascii_lower(text.substr(pos + 1, name_end - pos - 1));
    // Whichever comes first decides the form: ';' ends a statement such as an import, '{' opens a
    // block. With neither, the rest of the text is dropped.
    std::size_t stop = text.find_first_of(";{", name_end);
    if (stop == std::string_view::npos) return text.size();
    std::string_view prelude = text.substr(name_end, stop - name_end);
    if (text[stop] == ';') {
      if (name == "import") import(prelude, open.back());
      return stop + 1;
    }
    // The size counts the sheet's own list too: with 15 blocks open it is 16 and a sixteenth is
    // still entered. Returning just past the '{' lets the main loop read the contents and meet the
    // closing brace.
    if (name == "media" && open.size() <= kMaxMediaNesting) {
      open.push_back(parse_media_list(prelude));
      return stop + 1;
    }
    return block_end(text, stop);  // other at-rules, and media nested too deep
  }

  // The address is logged before the sheet is fetched, so sheets that import each other come to an
  // end, and an address that failed is not asked for again. A failed fetch still counts towards
  // the limit.
  void import(std::string_view prelude, const std::vector<std::string>& media) {
    if (!resolver_ || depth_ >= kMaxImportDepth || log_.imported >= ImportLog::kMaxSheets) return;
    std::string address = import_address(prelude);
    if (!log_.addresses.insert(address).second) return;  // already in this load
    ++log_.imported;
    auto text = resolver_(address);
    if (!text) return;
    // The stripped text is a temporary that lives until this whole statement ends, so the views
    // taken during the parse stay valid.
    SheetParser(sheet_, resolver_, log_, depth_ + 1).parse(strip_comments(*text), media);
  }

  std::size_t style_rule(std::string_view text, std::size_t pos, const std::vector<std::string>& media) {
    std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) return text.size();
    std::size_t end = block_end(text, open);
    std::string_view body = text.substr(open + 1, end - open - 1);
    // `block_end` points past the closing brace, so the body still holds it, unless the text ended
    // before the block did.
    if (!body.empty() && body.back() == '}') body.remove_suffix(1);
    auto selectors = parse_selector_list(trim(text.substr(pos, open - pos)));
    if (!selectors) return end;  // an unreadable rule is skipped, the sheet goes on
    // "h1, h2 {...}" becomes two rules that point to one declaration list; it is const because
    // they share it.
    auto declarations = std::make_shared<const std::vector<Declaration>>(parse_declarations(body));
    for (auto& selector : selectors->selectors) {
      sheet_.rules.push_back(StyleRule{std::move(selector), declarations, media, 0});
    }
    return end;
  }

  StyleSheet& sheet_;
  const SheetResolver& resolver_;
  ImportLog& log_;
  int depth_;
};

}  // namespace

// The loop runs one step past the text and acts as if a ';' stood there, which ends the last
// declaration even inside an open quote or parenthesis. Before that, a ';' within quotes or
// parentheses is part of the value, as in url(data:image/png;base64,...).
std::vector<Declaration> parse_declarations(std::string_view text) {
  std::vector<Declaration> out;
  std::size_t start = 0;
  int parens = 0;
  char quote = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    char c = i < text.size() ? text[i] : ';';
    if (quote) {
      if (c == quote) quote = 0;
      if (i < text.size()) continue;
    }
    if (c == '"' || c == '\'') quote = c;
    if (c == '(') ++parens;
    if (c == ')') --parens;
    if (c != ';' || (parens > 0 && i < text.size())) continue;
    std::string_view item = text.substr(start, i - start);
    start = i + 1;
    // The first colon splits name from value, so later ones stay in the value. An item without a
    // colon is dropped.
    auto colon = item.find(':');
    if (colon == std::string_view::npos) continue;
    Declaration declaration{dom::ascii_lower(trim(item.substr(0, colon))),
                            collapse_blanks(item.substr(colon + 1)), false};
    // "red !IMPORTANT" is stored as the value "red" with the flag set. Any other word after the
    // last '!' leaves the value as written.
    auto bang = declaration.value.rfind('!');
    if (bang != std::string::npos &&
        dom::ascii_lower(trim(std::string_view(declaration.value).substr(bang + 1))) == "important") {
      declaration.important = true;
      declaration.value = std::string(trim(std::string_view(declaration.value).substr(0, bang)));
    }
    if (!declaration.name.empty()) out.push_back(std::move(declaration));
  }
  return out;
}

// Empty items are left out: "screen, ,PRINT" gives "screen" and "print", and blank text gives an
// empty list.
std::vector<std::string> parse_media_list(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',') continue;
    auto item = trim(text.substr(start, i - start));
    if (!item.empty()) out.push_back(dom::ascii_lower(item));
    start = i + 1;
  }
  return out;
}

StyleSheet parse_stylesheet(std::string_view text, const std::vector<std::string>& media,
                            const SheetResolver& resolver, ImportLog* log) {
  StyleSheet sheet;
  // Used when the caller passes no log. A caller that passes one to several calls makes them share
  // the addresses seen and the sheet count.
  ImportLog own;
  SheetParser(sheet, resolver, log ? *log : own, 0).parse(strip_comments(text), media);
  return sheet;
}

}  // namespace engine::css
