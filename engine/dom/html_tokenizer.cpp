/*
 * Cuts markup into start tags, end tags and text runs, one per call of next(), while pos_ moves
 * forward through the input. next() looks at the character at pos_ and hands over to a reader,
 * which leaves pos_ just behind what it took. read_tag collects one attribute at a time in
 * attribute_, and finish_attribute stores it in the token or merges it. A start tag such as
 * `<style>` sets raw_end_, so the following call reads plain text before it looks for markup
 * again. input_ is only a view: its characters must stay alive until the last call.
 */
#include "dom/html_tokenizer.h"

#include <algorithm>
#include <cctype>

#include "dom/entities.h"
#include "dom/html_names.h"

namespace engine::dom {
namespace {

// The cast matters here and in lower(): the ctype functions are undefined for negative char
// values, which UTF-8 bytes can be.
bool is_alpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Elements whose content is text up to their end tag; the second member says
// whether character references are decoded in it.
bool raw_text_element(std::string_view name, bool& decode) {
  decode = name == "plaintext" || name == "textarea" || name == "title";
  return decode || name == "style" || name == "script";
}

// `prefix` must already be lower case, as only the text is lowered. `pos` must not lie past the
// end, or the subtraction would wrap.
bool starts_with_nocase(std::string_view text, std::size_t pos, std::string_view prefix) {
  if (text.size() - pos < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[pos + i]) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

// Comments, doctypes and empty raw text produce no token: the loop goes on
// to the next one (a page of a million comments must not nest calls).
HtmlToken HtmlTokenizer::next() {
  while (pos_ < input_.size()) {
    // This comes before the test for '<', since a '<' inside a script or style is content and not
    // a tag.
    if (!raw_end_.empty()) {
      HtmlToken raw = read_raw_text();
      if (!raw.text.empty()) return raw;
      continue;
    }
    if (input_[pos_] == '<') {
      char c = pos_ + 1 < input_.size() ? input_[pos_ + 1] : '\0';
      if (c == '!' || c == '?') {
        skip_markup_declaration();
        continue;
      }
      if (is_alpha(c)) return read_tag(false);
      if (c == '/' && pos_ + 2 < input_.size() && is_alpha(input_[pos_ + 2])) return read_tag(true);
    }
    return read_text();
  }
  return {};
}

// Expects a '<' at `pos`. It must accept the same openings as next(): if it missed one, read_text
// would swallow that tag as text.
bool HtmlTokenizer::tag_starts_at(std::size_t pos) const {
  if (pos + 1 >= input_.size()) return false;
  char c = input_[pos + 1];
  if (is_alpha(c) || c == '!' || c == '?') return true;
  return c == '/' && pos + 2 < input_.size() && is_alpha(input_[pos + 2]);
}

HtmlToken HtmlTokenizer::read_text() {
  std::size_t start = pos_;
  std::size_t end = pos_ + 1;  // the first character is text even when it is '<'
  while (end < input_.size() && !(input_[end] == '<' && tag_starts_at(end))) ++end;
  pos_ = end;
  HtmlToken token;
  token.kind = HtmlToken::Kind::text;
  token.text = decode_entities(input_.substr(start, end - start));
  return token;
}

HtmlToken HtmlTokenizer::read_raw_text() {
  std::string close = "</" + raw_end_;
  std::size_t end = pos_;
  // For `<style>` the loop looks for `</style` in any case, followed by a blank, '>', '/' or the
  // end of input. `</styles>` therefore does not end the content. Without an end tag, everything
  // left is text.
  while (end < input_.size()) {
    end = input_.find('<', end);
    if (end == std::string_view::npos) {
      end = input_.size();
      break;
    }
    std::size_t after = end + close.size();
    if (starts_with_nocase(input_, end, close) &&
        (after >= input_.size() || is_space(input_[after]) || input_[after] == '>' || input_[after] == '/'))
      break;
    ++end;
  }
  HtmlToken token;
  token.kind = HtmlToken::Kind::text;
  std::string_view raw = input_.substr(pos_, end - pos_);
  token.text = raw_decode_ ? decode_entities(raw) : std::string(raw);
  // pos_ stays on the '<' of the end tag, and raw_end_ is cleared, so next() reads that tag in the
  // ordinary way.
  pos_ = end;
  raw_end_.clear();
  return token;
}

void HtmlTokenizer::skip_markup_declaration() {
  // The search starts behind the opening four characters, so their dashes cannot serve as the
  // closing ones. An unclosed comment takes the rest of the input.
  if (input_.substr(pos_, 4) == "<!--") {
    auto end = input_.find("-->", pos_ + 4);
    pos_ = end == std::string_view::npos ? input_.size() : end + 3;
    return;
  }
  auto end = input_.find('>', pos_);
  pos_ = end == std::string_view::npos ? input_.size() : end + 1;
}

// Does nothing when no attribute is open, so read_tag can call it once more at its end without
// storing anything twice.
void HtmlTokenizer::finish_attribute(HtmlToken& token) {
  if (!attribute_open_) return;
  attribute_open_ = false;
  if (shorthand_kind_ != 0) return finish_shorthand(token);
  if (attribute_.name.empty()) return;
  if (!attribute_.bare) attribute_.value = decode_entities(attribute_.value);
  // The size before the push is the index the attribute will get. For a name already present,
  // emplace changes nothing and `at` leads to the earlier one.
  auto [at, added] = attribute_index_.emplace(attribute_.name, token.attributes.size());
  if (added) {
    token.attributes.push_back(std::move(attribute_));
    return;
  }
  // A written class joins the classes of the `.name` shorthand; any other
  // repeated attribute keeps its first value.
  if (attribute_.name == "class" && at->second == shorthand_class_at_ && !attribute_.value.empty()) {
    // `<p .a class="b">` ends up with the class `a b`. Resetting the mark afterwards makes a
    // further written class an ordinary repeat, which is dropped.
    Attribute& existing = token.attributes[at->second];
    existing.value += existing.value.empty() ? "" : " ";
    existing.value += attribute_.value;
    shorthand_class_at_ = kNone;
  }
}

// `#name` sets the id unless one is set; `.name` adds a class to the class
// attribute, which keeps the place of its first mention.
void HtmlTokenizer::finish_shorthand(HtmlToken& token) {
  char kind = shorthand_kind_;
  shorthand_kind_ = 0;
  // A lone '#' or '.' leaves no attribute.
  if (attribute_.value.empty()) return;
  std::string name = kind == '#' ? "id" : "class";
  auto [at, added] = attribute_index_.emplace(name, token.attributes.size());
  if (added) {
    if (kind == '.') shorthand_class_at_ = token.attributes.size();
    token.attributes.push_back(Attribute{name, std::move(attribute_.value), false});
    return;
  }
  if (kind == '#') return;
  Attribute& existing = token.attributes[at->second];
  existing.value += existing.value.empty() ? "" : " ";
  existing.value += attribute_.value;
  // The class may have been written bare before, as in `<p class .a>`. The writer leaves out the
  // value of a bare attribute, so the flag has to go.
  existing.bare = false;
}

HtmlToken HtmlTokenizer::read_tag(bool end_tag) {
  HtmlToken token;
  token.kind = end_tag ? HtmlToken::Kind::end_tag : HtmlToken::Kind::start_tag;
  // Skips `<` or `</`. next() has checked that a letter follows, so the name is never empty.
  pos_ += end_tag ? 2 : 1;
  // The stored indexes point into the attributes of a single token and mean nothing for the next
  // tag.
  attribute_index_.clear();
  shorthand_class_at_ = kNone;
  TagState state = TagState::tag_name;
  auto start_attribute = [&](char kind) {
    attribute_ = Attribute{};
    attribute_.bare = true;
    shorthand_kind_ = kind;
    attribute_open_ = true;
  };
  // Each round consumes one character. A state that meets a character belonging to another state
  // steps back with --pos_, and before_attribute_name then consumes it for good, so the loop
  // cannot stall.
  while (state != TagState::done && pos_ < input_.size()) {
    char c = input_[pos_++];
    switch (state) {
      case TagState::tag_name:
        if (is_space(c)) {
          state = TagState::before_attribute_name;
        } else if (c == '/') {
          state = TagState::self_closing;
        } else if (c == '>') {
          state = TagState::done;
        } else {
          // '.' and '#' are shorthand only where an attribute may begin: `<p.a>` is a tag named
          // `p.a`, while `<p .a>` is a `p` with the class `a`.
          token.name += lower(c);
        }
        break;
      case TagState::before_attribute_name:
        if (is_space(c)) break;
        if (c == '/') {
          state = TagState::self_closing;
        } else if (c == '>') {
          state = TagState::done;
        } else if (c == '#' || c == '.') {
          start_attribute(c);
          state = TagState::shorthand;
        } else {
          start_attribute(0);
          attribute_.name += lower(c);
          state = TagState::attribute_name;
        }
        break;
      case TagState::shorthand:
        if (is_space(c) || c == '>' || c == '/') {
          finish_attribute(token);
          --pos_;
          state = TagState::before_attribute_name;
        } else {
          attribute_.value += c;
        }
        break;
      case TagState::attribute_name:
        if (is_space(c)) {
          state = TagState::after_attribute_name;
        } else if (c == '=') {
          state = TagState::before_attribute_value;
        } else if (c == '>' || c == '/') {
          finish_attribute(token);
          --pos_;
          state = TagState::before_attribute_name;
        } else {
          attribute_.name += lower(c);
        }
        break;
      case TagState::after_attribute_name:
        if (is_space(c)) break;
        if (c == '=') {
          state = TagState::before_attribute_value;
        } else {
          // Something other than '=' after the blanks means the attribute had no value. In `<input
          // checked name=x>` the `n` ends `checked` and is read again as the start of the next
          // name.
          finish_attribute(token);
          --pos_;
          state = TagState::before_attribute_name;
        }
        break;
      case TagState::before_attribute_value:
        if (is_space(c)) break;
        // From here on the attribute counts as having a value, even an empty one: `a=""` is not
        // bare, `a` is.
        attribute_.bare = false;
        if (c == '"') {
          state = TagState::value_double_quoted;
        } else if (c == '\'') {
          state = TagState::value_single_quoted;
        } else if (c == '>') {
          finish_attribute(token);
          state = TagState::done;
        } else {
          attribute_.value += c;
          state = TagState::value_unquoted;
        }
        break;
      case TagState::value_double_quoted:
      case TagState::value_single_quoted:
        if (c == (state == TagState::value_double_quoted ? '"' : '\'')) {
          finish_attribute(token);
          state = TagState::before_attribute_name;
        } else {
          attribute_.value += c;
        }
        break;
      case TagState::value_unquoted:
        // A '/' does not end an unquoted value, so `href=a/b` stays whole, and `<br class=x/>`
        // gives the value `x/` without being self-closing.
        if (is_space(c) || c == '>') {
          finish_attribute(token);
          state = c == '>' ? TagState::done : TagState::before_attribute_name;
        } else {
          attribute_.value += c;
        }
        break;
      case TagState::self_closing:
        if (c == '>') {
          token.self_closing = true;
          state = TagState::done;
        } else {
          // A '/' not directly followed by '>' is ignored, and the character after it is read as
          // the start of an attribute.
          --pos_;
          state = TagState::before_attribute_name;
        }
        break;
      case TagState::done:
        break;
    }
  }
  // Matters when the input ends inside the tag: the attribute read so far is still kept.
  finish_attribute(token);
  bool decode = false;
  // A self-closed `<script/>` has no content, so the text after it is read as markup.
  if (!end_tag && !token.self_closing && raw_text_element(token.name, decode)) {
    raw_end_ = token.name;
    raw_decode_ = decode;
  }
  return token;
}

}  // namespace engine::dom
