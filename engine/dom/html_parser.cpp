#include "dom/html_parser.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "dom/html_names.h"
#include "dom/html_tokenizer.h"

namespace engine::dom {
namespace {

constexpr int kMaxIncludeDepth = 8;
// Elements nest at most this deep; deeper start tags become leaves at the
// limit and their content their siblings. Every walk over the tree (writing,
// matching, styling, deleting) recurses, so the parser bounds it here.
constexpr std::size_t kMaxNesting = 512;

bool closes_paragraph(std::string_view name) {
  static constexpr std::array<std::string_view, 18> kBlocks{
      "p",  "div", "ul", "ol", "dl", "table", "form", "pre",     "blockquote",
      "h1", "h2",  "h3", "h4", "h5", "h6",    "hr",   "section", "menu"};
  return std::find(kBlocks.begin(), kBlocks.end(), name) != kBlocks.end();
}

// Which open element a new start tag closes implicitly, as lenient HTML does
// for lists, options, table rows and paragraphs.
bool implicitly_closed_by(std::string_view open, std::string_view incoming) {
  if (open == "p") return closes_paragraph(incoming);
  if (open == "li") return incoming == "li";
  if (open == "option") return incoming == "option";
  if (open == "dt" || open == "dd") return incoming == "dt" || incoming == "dd";
  if (open == "td" || open == "th") return incoming == "td" || incoming == "th" || incoming == "tr";
  if (open == "tr") return incoming == "tr";
  return false;
}

class TreeBuilder {
 public:
  // `nesting` is how deep the markup lands (an include inside a page).
  TreeBuilder(Document& document, int depth, std::size_t nesting)
      : document_(document), depth_(depth), room_(nesting < kMaxNesting ? kMaxNesting - nesting : 0) {}

  std::vector<NodePtr> build(std::string_view html) {
    HtmlTokenizer tokenizer(html);
    for (HtmlToken token = tokenizer.next(); token.kind != HtmlToken::Kind::eof; token = tokenizer.next()) {
      switch (token.kind) {
        case HtmlToken::Kind::start_tag:
          start_tag(token);
          break;
        case HtmlToken::Kind::end_tag:
          end_tag(token.name);
          break;
        case HtmlToken::Kind::text:
          text(std::move(token.text));
          break;
        case HtmlToken::Kind::eof:
          break;
      }
    }
    expand_includes(top_, 0);
    return std::move(top_);
  }

 private:
  void add(const NodePtr& node) {
    if (open_.empty()) {
      top_.push_back(node);
      return;
    }
    open_.back()->append_child(node);
  }

  void start_tag(HtmlToken& token) {
    while (!open_.empty() && implicitly_closed_by(open_.back()->tag, token.name)) open_.pop_back();
    auto node = std::make_shared<Node>(NodeKind::element, document_.link());
    node->tag = std::move(token.name);
    node->attributes = std::move(token.attributes);
    add(node);
    if (token.self_closing || is_void_element(node->tag)) return;
    if (open_.size() < room_) {
      open_.push_back(node.get());
      return;
    }
    beyond_.push_back(node->tag);
    ++beyond_count_[node->tag];
  }

  void end_tag(const std::string& name) {
    // The end tag of an element left a leaf at the depth limit closes it
    // there, so written markup reads back the same.
    if (auto count = beyond_count_.find(name); count != beyond_count_.end() && count->second > 0) {
      for (bool closed = false; !closed; beyond_.pop_back()) {
        closed = beyond_.back() == name;
        --beyond_count_[beyond_.back()];
      }
      return;
    }
    auto it = std::find_if(open_.rbegin(), open_.rend(), [&](Node* n) { return n->tag == name; });
    if (it == open_.rend()) return;  // a stray end tag is dropped
    open_.erase(std::next(it).base(), open_.end());
  }

  void text(std::string text) {
    auto& siblings = open_.empty() ? top_ : open_.back()->children;
    if (!siblings.empty() && siblings.back()->kind == NodeKind::text) {
      siblings.back()->text += text;
      return;
    }
    auto node = std::make_shared<Node>(NodeKind::text, document_.link());
    node->text = std::move(text);
    add(node);
  }

  // Replaces each <include src=...> by the parsed markup it names; one that
  // cannot be resolved, or that nests too deep, leaves nothing behind. Each
  // list of siblings is rebuilt once, however many includes it holds.
  void expand_includes(std::vector<NodePtr>& nodes, std::size_t level) {
    auto is_include = [](const NodePtr& n) { return n->is_element() && n->tag == "include"; };
    if (std::any_of(nodes.begin(), nodes.end(), is_include)) {
      std::vector<NodePtr> expanded;
      expanded.reserve(nodes.size());
      for (auto& node : nodes) {
        if (!is_include(node)) {
          expand_children(*node, level);
          expanded.push_back(std::move(node));
          continue;
        }
        // Included markup was expanded by its own builder.
        for (auto& child : include_content(*node, level)) expanded.push_back(std::move(child));
      }
      nodes = std::move(expanded);
      return;
    }
    for (auto& node : nodes) expand_children(*node, level);
  }

  void expand_children(Node& node, std::size_t level) {
    if (!node.is_element() || node.children.empty()) return;
    auto children = node.take_children();
    expand_includes(children, level + 1);
    node.insert_children(0, std::move(children));
  }

  std::vector<NodePtr> include_content(const Node& include, std::size_t level) {
    const Attribute* src = include.find_attribute("src");
    const auto& resolver = document_.include_resolver();
    if (!src || !resolver || depth_ >= kMaxIncludeDepth) return {};
    auto markup = resolver(src->value);
    if (!markup) return {};
    return TreeBuilder(document_, depth_ + 1, kMaxNesting - room_ + level).build(*markup);
  }

  Document& document_;
  int depth_;
  std::size_t room_;  // how many more levels may open
  std::vector<NodePtr> top_;
  std::vector<Node*> open_;
  std::vector<std::string> beyond_;  // elements opened past the depth limit
  std::map<std::string, int, std::less<>> beyond_count_;
};

}  // namespace

std::vector<NodePtr> parse_fragment(std::string_view html, Document& document) {
  return TreeBuilder(document, 0, 0).build(html);
}

}  // namespace engine::dom
