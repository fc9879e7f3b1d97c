#include "engine/dom/html_parser.h"

#include <algorithm>
#include <array>

#include "dom/html_tokenizer.h"

namespace engine::dom {
namespace {

constexpr int kMaxIncludeDepth = 8;

bool is_void(std::string_view name) {
  static constexpr std::array<std::string_view, 14> kVoid{"area",  "base",   "br",    "col",  "embed",
                                                          "hr",    "img",    "input", "link", "meta",
                                                          "param", "source", "track", "wbr"};
  return std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end();
}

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
  TreeBuilder(Document& document, int depth) : document_(document), depth_(depth) {}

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
    expand_includes(top_, nullptr);
    return std::move(top_);
  }

 private:
  void add(const NodePtr& node) {
    if (open_.empty()) {
      top_.push_back(node);
      return;
    }
    node->parent = open_.back();
    open_.back()->children.push_back(node);
  }

  void start_tag(HtmlToken& token) {
    while (!open_.empty() && implicitly_closed_by(open_.back()->tag, token.name)) open_.pop_back();
    auto node = std::make_shared<Node>(NodeKind::element);
    node->tag = std::move(token.name);
    node->attributes = std::move(token.attributes);
    node->document = &document_;
    add(node);
    if (!token.self_closing && !is_void(node->tag)) open_.push_back(node.get());
  }

  void end_tag(const std::string& name) {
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
    auto node = std::make_shared<Node>(NodeKind::text);
    node->text = std::move(text);
    node->document = &document_;
    add(node);
  }

  // Replaces each <include src=...> by the parsed markup it names; one that
  // cannot be resolved, or that nests too deep, leaves nothing behind.
  void expand_includes(std::vector<NodePtr>& nodes, Node* parent) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      Node& node = *nodes[i];
      if (!node.is_element()) continue;
      if (node.tag != "include") {
        expand_includes(node.children, &node);
        continue;
      }
      std::vector<NodePtr> content = include_content(node);
      for (auto& child : content) child->parent = parent;
      nodes[i]->parent = nullptr;
      nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i));
      nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(i), content.begin(), content.end());
      i += content.size();
      --i;
    }
  }

  std::vector<NodePtr> include_content(const Node& include) {
    const Attribute* src = include.find_attribute("src");
    const auto& resolver = document_.include_resolver();
    if (!src || !resolver || depth_ >= kMaxIncludeDepth) return {};
    auto markup = resolver(src->value);
    if (!markup) return {};
    return TreeBuilder(document_, depth_ + 1).build(*markup);
  }

  Document& document_;
  int depth_;
  std::vector<NodePtr> top_;
  std::vector<Node*> open_;
};

}  // namespace

std::vector<NodePtr> parse_fragment(std::string_view html, Document& document) {
  return TreeBuilder(document, 0).build(html);
}

}  // namespace engine::dom
