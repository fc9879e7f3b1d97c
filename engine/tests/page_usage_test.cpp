// The selectors and snippets the program's pages and controls use, as they
// write them: each selector must parse and find what the code means, each
// snippet must read back, and templates taken as outer HTML must fill with
// printf placeholders and come back as the elements the code looks for.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "engine/css/selection.h"
#include "engine/css/style_engine.h"
#include "engine/dom/document.h"
#include "engine/dom/states.h"
#include "engine/testing/test_page.h"

namespace engine::css {
namespace {

// Parses one page that gathers many markup shapes, then checks selector matching, template filling
// and written-back markup against it. SetUp parses it afresh for each test, so a test may strip
// ids, remove elements or refill a popup without touching the next one. Lookups go by id, and
// results are compared as comma-joined ids, as elements or as exact markup. Expected lists depend
// on which elements share a tag, class or attribute, so adding an element here can change what a
// selector should find.
constexpr std::string_view kPage = R"(<html resource-id=1001>
<head>
  <p .info-msg .loading #tmpl-loading>加载中</p>
  <p .info-msg time-separator #tmpl-sep><span>%s</span></p>
  <div #notifier></div><p .rejected #rejected>!</p>
</head>
<body>
  <div #dashboard>
    <div #header><h2 .name #h2name>n</h2></div>
    <div #message-ctrl>
      <input type=radio name=msg-mode value=1 #mode1><input type=radio name=msg-mode value=2 #mode2>
      <div #message-list searchable>
        <div role=list>
          <div role=container #container>
            <div role=none msg-dir=0 #row><p .title-bar><span .from-title linkid=7></span></p>
              <div .check-panel btnid=14 #check></div><p .message-txt #row-txt></p></div>
          </div>
        </div>
        <widget type=vscrollbar #vsb></widget>
      </div>
      <div .nav #nav><a .first linkid=63>&laquo;最后</a><a .prev linkid=60>&lsaquo;更后</a><span .range></span>
        <span .total></span><a .next linkid=61>更早&rsaquo;</a><a .last linkid=64>最早&raquo;</a></div>
    </div>
    <div #thread-panel>
      <div .message msg-dir=1 msg-id=7 msg-type=0 msg-status=0 prev #m7><picture btnid=105></picture>
        <div><p .msg-txt title="a &lt;1&gt;" #m7-txt>hi</p></div></div>
      <p .history-ctrl next #later><a href=# .rounded linkid=61>更晚的消息>></a></p>
    </div>
    <div #message-input-panel><plaintext #composer></plaintext><span #char-count>0</span>
      <button btnid=100 off #send>send</button></div>
    <div #to-box><div #addr-edit-ctrl><p .addr addr-id="1" #addr1>a&lt;1&gt;<img .btn btnid=200></p></div></div>
    <div #search-bar><input type=text #search-input><popup #search-popup>
      <div #result-list><p role=option result-type=1 result-id=2 #opt>x</p><p role=options #opts>g</p></div></popup></div>
    <div #contact-list><div role=option check=on #contact-row><span .name #cname>c</span><span .status #cstatus></span></div></div>
    <form #contact-editor>
      <select #f-add-ctype><caption #add-caption>Mobile</caption><popup #add-popup></popup></select>
      <input type=text name=first required #f-add-first><widget type=text #f-add-number></widget>
      <div #f-note><plaintext #note-text></plaintext></div>
      <button default #save>save</button>
      <popup #editor-popup></popup>
      <div #reminder-popup></div>
      <div panel=panel-general user-dependent selected #panel-general></div><div panel=panel-phone #panel-phone></div>
    </form>
    <div #phone-status><input type=progress name=battery #battery><input type=progress name=signal #signal></div>
    <div #error><p .content #error-content></p></div><div #progress collapsed><p .content #progress-content></p></div>
    <select #text-phone editable template="<option>%s</option>"><caption></caption><popup #recent></popup></select>
    <div #panel-search></div>
  </div>
</body></html>)";

class PageSelectors : public ::testing::Test {
 protected:
  void SetUp() override {
    document_ = dom::Document::parse(kPage);
    // The markup carries none of these states, so they are set by hand for the :checked,
    // :owns-popup and :busy cases. Both radio inputs share a name, and the state alone singles out
    // mode2.
    by_id("mode2").set_state(dom::kStateChecked);
    by_id("text-phone").set_state(dom::kStateOwnsPopup);
    by_id("message-list").set_state(dom::kStateBusy);
  }
  // Works only while the element still has its id. Tests that strip an id fetch the element first
  // and keep it.
  dom::Element by_id(const std::string& id) const { return select_first(document_->root(), "#" + id); }
  static std::string ids(const std::vector<dom::Element>& found) {
    std::string out;
    // Two matches give "opt,contact-row" and no match gives an empty string. An element without an
    // id adds no name, so the elements a case expects need ids of their own.
    for (const auto& e : found) out += (out.empty() ? "" : ",") + e.attribute("id");
    return out;
  }
  std::unique_ptr<dom::Document> document_;
};

// Selectors as the code writes them, formatted where they carry "%d".
TEST_F(PageSelectors, SelectorsThePagesUse) {
  // Each pair holds a selector and the ids it must find, in document order rather than selector
  // order: "[role=option],[role=options]" gives opt, opts, contact-row because opts stands between
  // the two options. An empty string means that nothing may match. Several cases guard against
  // matching too much: "input[type=text]" must pass over the widget of the same type, and
  // "#contact-editor>popup" must pass over the popup nested inside the select.
  const std::pair<const char*, const char*> cases[] = {
      {"#header>.name", "h2name"},
      {"h2.name", "h2name"},
      {"head>.loading", "tmpl-loading"},
      {".info-msg[time-separator]", "tmpl-sep"},
      {"#notifier", "notifier"},
      {".rejected", "rejected"},
      {"[searchable]", "message-list"},
      {"[role=container]", "container"},
      {"[type=vscrollbar]", "vsb"},
      {".check-panel", "check"},
      {"[name=msg-mode]:checked", "mode2"},
      {".history-ctrl[next]", "later"},
      {"div.message", "m7"},
      {"p.msg-txt", "m7-txt"},
      {"[msg-id=7][msg-dir=1]", "m7"},
      {"[msg-id=7][msg-dir=0]", ""},
      {"#message-input-panel > plaintext", "composer"},
      {"#char-count", "char-count"},
      {"[btnid=100]", "send"},
      {"button[btnid=100]", "send"},
      {"button[btnid=106]", ""},
      {".addr", "addr1"},
      {"#search-bar>input[type=text]", "search-input"},
      {"input[type=text]", "search-input,f-add-first"},
      {"widget[type=text]", "f-add-number"},
      {"[role=option]", "opt,contact-row"},
      {"[role=option],[role=options]", "opt,opts,contact-row"},
      {"div[role=option]", "contact-row"},
      {"span.name", "cname"},
      {"span.status", "cstatus"},
      {"#contact-editor>popup", "editor-popup"},
      {"#f-add-ctype>caption", "add-caption"},
      {"#f-note plaintext", "note-text"},
      {"[required]", "f-add-first"},
      {"[default]", "save"},
      {"[panel=panel-general]", "panel-general"},
      {"[panel][user-dependent][selected]", "panel-general"},
      {"input[type=progress][name=battery]", "battery"},
      {"input[type=progress][name=signal]", "signal"},
      {"#error>.content", "error-content"},
      {"#progress>.content", "progress-content"},
      {"[collapsed]", "progress"},
      {"#text-phone popup", "recent"},
      {":owns-popup", "text-phone"},
      {":busy", "message-list"},
      {"div#panel-search", "panel-search"},
  };
  for (const auto& [selector, expected] : cases) {
    // Checked first so that a selector that fails to parse is not mistaken for one that finds
    // nothing, which some cases expect.
    ASSERT_TRUE(parse_selector_list(selector)) << selector;
    EXPECT_EQ(ids(select_all(document_->root(), selector)), expected) << selector;
  }
}

TEST_F(PageSelectors, ScopedAndRootForms) {
  // The root is tested against "[resource-id=%d]" to tell which page loaded.
  EXPECT_TRUE(matches(document_->root(), "[resource-id=1001]"));
  EXPECT_FALSE(matches(document_->root(), "[resource-id=1000]"));
  // ":root>[msg-id=%d]" inside the thread panel finds only its own children.
  dom::Element panel = by_id("thread-panel");
  // Here :root stands for the element the search starts from, not the document's root. The message
  // is a child of the thread panel but a grandchild of the dashboard, so the same selector fails
  // from there.
  EXPECT_EQ(select_first(panel, ":root>[msg-id=7]"), by_id("m7"));
  EXPECT_FALSE(select_first(by_id("dashboard"), ":root>[msg-id=7]"));
  // "button[btnid=%d]" and the first ".message" inside a control.
  EXPECT_EQ(select_first(by_id("message-input-panel"), "[btnid=100]"), by_id("send"));
  EXPECT_FALSE(select_first(by_id("message-ctrl"), "button[btnid=100]"));
  // "check-list" takes a press anywhere inside a "div[role=option]".
  EXPECT_EQ(closest(by_id("cname"), "div[role=option]"), by_id("contact-row"));
  // The search result is a p with the same role, and no div above it has that role, so the climb
  // ends with nothing.
  EXPECT_FALSE(closest(by_id("opt"), "div[role=option]"));
  EXPECT_TRUE(matches(by_id("later"), ".history-ctrl"));
}

std::string fill(const std::string& format, auto... args) {
  // Longer results are cut to 1023 characters. Arguments go straight to snprintf, so text must be
  // passed as C strings, and their order and types must follow the placeholders in the template.
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, format.c_str(), args...);
  return buffer;
}

// Templates read as outer HTML, filled with printf placeholders and put back
// into the page, come back as the elements the code then looks for.
TEST_F(PageSelectors, TemplatesFillAndComeBack) {
  dom::Element panel = by_id("thread-panel");
  dom::Element message = by_id("m7");
  // The id goes for two reasons: the filled copies must not share it, and without it "prev"
  // becomes the last attribute in the start tag, which the replacement below relies on.
  message.remove_attribute("id");
  for (const char* attribute : {"msg-dir", "msg-id", "msg-type", "msg-status"})
    message.set_attribute(attribute, "%d");
  // child(1) is the div after the picture, and its child(0) is the paragraph with the message
  // text.
  message.child(1).child(0).remove_attribute("id");
  message.child(1).child(0).set_attribute("title", "%s <%s>");
  message.child(1).child(0).set_text("%s");
  std::string text = message.outer_html();
  // The bare placeholder after the attributes is how "prev" gets in or stays out.
  std::string shaped = text;
  // The six characters are the space, "prev" and the closing bracket. If "prev" were not last in
  // the tag, find would return npos and replace would throw std::out_of_range.
  shaped.replace(shaped.find(" prev>"), 6, " %s>");
  // The original now holds "%d" in its attributes and is taken out, leaving the filled copies as
  // the panel's messages.
  message.remove();
  // Placeholders fill in written order: msg-dir 1, msg-id 21, type 0, status 0, then "prev", the
  // two parts of the title, and the text. Rewriting an attribute must therefore keep its place in
  // the tag.
  panel.append_html(fill(shaped, 1, 21, 0, 0, "prev", "Ann", "5", "a < b & c"));
  // An empty string for the bare placeholder leaves just a space before the bracket, so no
  // attribute appears.
  panel.append_html(fill(shaped, 0, 22, 0, 0, "", "Bob", "6", "<b>not markup</b>"));
  dom::Element first = select_first(panel, ":root>[msg-id=21]");
  dom::Element second = select_first(panel, ":root>[msg-id=22]");
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first.has_attribute("prev"));
  EXPECT_FALSE(second.has_attribute("prev"));
  // The title template "%s <%s>" took "Ann" and "5", and reads back with plain angle brackets.
  EXPECT_EQ(select_first(first, "p.msg-txt").attribute("title"), "Ann <5>");
  // Filled text is taken as markup, as the code relies on for its own links.
  EXPECT_EQ(select_first(second, "p.msg-txt").child(0).tag(), "b");
  EXPECT_EQ(select_first(panel, "[msg-id=21][msg-dir=1]"), first);

  // The recipient chip: "%s&lt;%s&gt;" stays text after a read and a fill.
  dom::Element chip = by_id("addr1");
  chip.remove_attribute("id");
  chip.set_attribute("addr-id", "%s");
  // Writing out turns the class shorthand into a class attribute, quotes the bare btnid value and
  // escapes the angle brackets in the text again, while "%s" passes through unchanged.
  EXPECT_EQ(chip.outer_html(), R"(<p class="addr" addr-id="%s">a&lt;1&gt;<img class="btn" btnid="200"></p>)");

  // The search row template and the account box's option template.
  dom::Element row = by_id("opt");
  row.remove_attribute("id");
  row.set_attribute("result-type", "%d");
  row.set_attribute("result-id", "%d");
  row.set_text("%s");
  std::string row_template = row.outer_html();
  EXPECT_EQ(row_template, R"(<p role="option" result-type="%d" result-id="%d">%s</p>)");
  dom::Element list = by_id("result-list");
  // This replaces everything in the list, so the filled row is the one option left to find. The
  // name is escaped beforehand because the filled text is parsed as markup; it reads back as
  // "Ann<5>".
  list.set_inner_html(fill(row_template, 2, 9, "Ann&lt;5&gt;"));
  EXPECT_EQ(select_first(list, "[role=option]").attribute("result-id"), "9");
  EXPECT_EQ(select_first(list, "[role=option]").text(), "Ann<5>");
  // The template sits on the select, which is reached as the parent of its popup.
  dom::Element box = select_first(document_->root(), "#text-phone popup").parent();
  by_id("recent").append_html(fill(box.attribute("template"), "13800000000"));
  // The popup starts empty, so its whole content must be the one filled option.
  EXPECT_EQ(by_id("recent").inner_html(), "<option>13800000000</option>");
}

TEST_F(PageSelectors, SnippetsTheCodeWrites) {
  // Each pair holds a snippet as written in code and the markup expected back. Shorthand classes
  // and ids become attributes, values gain quotes, attributes without a value stay bare, and a "<"
  // that opens no tag is kept as text and escaped.
  const std::pair<const char*, const char*> cases[] = {
      {"<p .error-msg>没有网络连接.</p>", R"(<p class="error-msg">没有网络连接.</p>)"},
      {"<p .history-ctrl prev><a href=# .rounded linkid=60><<更早的消息</a></p>",
       R"(<p class="history-ctrl" prev><a href="#" class="rounded" linkid="60">&lt;&lt;更早的消息</a></p>)"},
      {"<p .history-ctrl next><a href=# .rounded linkid=61>更晚的消息>></a></p>",
       R"(<p class="history-ctrl" next><a href="#" class="rounded" linkid="61">更晚的消息&gt;&gt;</a></p>)"},
      {"<p .info-msg .loading>加载中</p>", R"(<p class="info-msg loading">加载中</p>)"},
      {"<p>Ann 已保存. <a href='#' linkid='4'>恢复</a></p>",
       R"(<p>Ann 已保存. <a href="#" linkid="4">恢复</a></p>)"},
      {"<p #connection-interrupted>与服务器连接中断. Kilvo在 <span #retry_time>30</span> 秒后重连. "
       "<a href=\"#\" linkid=\"70\">立即登陆</a></p>",
       R"(<p id="connection-interrupted">与服务器连接中断. Kilvo在 <span id="retry_time">30</span> 秒后重连. <a href="#" linkid="70">立即登陆</a></p>)"},
      {"<p #msg_notify>收到一条<span type=\"2\"></span>消息</p>",
       R"(<p id="msg_notify">收到一条<span type="2"></span>消息</p>)"},
      {"see\n\n<a external href=\"http://x.cn/?a=1&b=2\">http://x.cn/?a=1&b=2</a>",
       "see\n\n<a external href=\"http://x.cn/?a=1&amp;b=2\">http://x.cn/?a=1&amp;b=2</a>"},
      {"<p>%s</p>", "<p>%s</p>"},
  };
  dom::Element target = by_id("reminder-popup");
  for (const auto& [snippet, written] : cases) {
    target.set_inner_html(snippet);
    EXPECT_EQ(target.inner_html(), written) << snippet;
    // Feeding the output back in must change nothing; an escape applied twice would turn "&lt;"
    // into "&amp;lt;" here.
    target.set_inner_html(target.inner_html());
    EXPECT_EQ(target.inner_html(), written) << "again: " << snippet;
  }
  target.set_inner_html("<a external href=\"http://x.cn/?a=1&b=2\">l</a>");
  // The attribute reads back with its plain "&", although the markup written for the same link
  // above has "&amp;".
  EXPECT_EQ(select_first(target, "a[external]").attribute("href"), "http://x.cn/?a=1&b=2");
  // The nav's arrows are entities decoded when read.
  EXPECT_EQ(select_first(by_id("nav"), ".first").text(), "«最后");
  // The dot asks for a class, so the bare "next" attribute used on the history paragraph plays no
  // part here.
  EXPECT_EQ(select_first(by_id("nav"), ".next").text(), "更早›");
}

}  // namespace
}  // namespace engine::css
