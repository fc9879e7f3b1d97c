// The program's built-in resources: every page, sheet, fragment, image and
// text table the program names is there, every page and fragment reads
// without recovery, and every element the program's code looks up in a page
// exists there. Add a page's lookups to kLookups when its code is written.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/program_resources.h"
#include "testing/gui_bench.h"
#include "testing/markup_check.h"
#include "views/page_ids.h"

namespace TeGui {
namespace {

// Checks the names as the program writes them, with the res: prefix. A new resource that code
// refers to by name needs its own row here, as the list is not derived from the embedded files.
TEST(ProgramResources, EveryNamedResourceIsBuiltIn) {
  const char* names[] = {
      "res:1000.html",
      "res:1001.html",
      "res:1002.html",
      "res:1003.html",
      "res:1004.html",
      "res:1005.html",
      "res:1006.html",
      "res:1007.html",
      "res:1008.html",
      "res:1009.html",
      "res:core.css",
      "res:master.css",
      "res:contact_list.css",
      "res:search.css",
      "res:lang_zh_cn.css",
      "res:override.css",
      "res:cm_contact_list.htm",
      "res:cm_contact_list_group.htm",
      "res:cm_edit.htm",
      "res:cm_edit_text.htm",
      "res:cm_htmlarea.htm",
      "res:cm_message_list.htm",
      "res:dlg_contact_quick_entry.htm",
      "res:notifier.htm",
      "res:logo_large.png",
      "res:messages_zh.txt",
      "res:CORE.css",
      "res:NOTIFIER.htm",  // names compare without case
  };
  // Expectations rather than assertions, so one run lists every missing name.
  for (const char* name : names) EXPECT_NE(program_resources().resolve(name), nullptr) << name;
  // find() takes the name and the extension apart, without the prefix, and so covers a second way
  // in besides resolve().
  const std::string* logo = program_resources().find("logo_large", "png");
  // Has to stop the test on null, because the next line dereferences the pointer.
  ASSERT_NE(logo, nullptr);
  // Compares the eight-byte PNG signature. It holds both a carriage return with line feed and a
  // lone line feed, so an image embedded with its line endings converted would fail here, not just
  // one that is absent.
  EXPECT_EQ(logo->substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(ProgramResources, EveryPageAndFragmentReadsWithoutRecovery) {
  // Walks what is really embedded instead of a list, so a newly added page, fragment or sheet is
  // checked without touching this test.
  for (const embedded_file& file : embedded_files()) {
    // Both page endings are needed: 1000.html does not end with .htm. The comparison is
    // case-sensitive, and images and text tables are skipped.
    if (!file.name.ends_with(".html") && !file.name.ends_with(".htm") && !file.name.ends_with(".css"))
      continue;
    // The resources are passed along so that references inside a file can be looked up too.
    // Problems are reported one by one under the file's name, and the loop goes on to the
    // remaining files.
    for (const std::string& problem : testing::markup_problems(file.bytes, program_resources()))
      ADD_FAILURE() << file.name << ": " << problem;
  }
}

// Guards the test above: a checker that found nothing at all would let it pass. Three inputs must
// give a named problem and one must give none.
TEST(ProgramResources, TheStrictReadingSeesWhatTheEngineWouldRecoverFrom) {
  // Pairs of markup and the first problem expected, with an empty string for no problem. In the
  // first row the paragraph is still open when the closing div arrives, so that tag is reported as
  // closing p. The last row must stay silent although it has tags inside an attribute value, input
  // and img without end tags, and a reference to an image that exists.
  const std::pair<const char*, const char*> cases[] = {
      {"<div><p>x</div>", "</div> closes <p>"},
      {"<div>", "<div> is never closed"},
      {"<include src=\"res:nothing.htm\"></include>", "missing res:nothing.htm"},
      {"<select template=\"<option>%s</option>\"><input><img src=\"res:logo_large.png\"></select>", ""},
  };
  for (const auto& [html, expected] : cases) {
    auto problems = testing::markup_problems(html, program_resources());
    // Compares the first problem alone, so a row does not fix how many follow. An empty list
    // becomes an empty string, which also keeps front() from being called on it.
    EXPECT_EQ(problems.empty() ? "" : problems.front(), std::string(expected)) << html;
  }
}

// What the program's code looks up in each page (fragments are checked in
// the pages that include them).
const std::map<int, std::vector<const char*>> kLookups = {
    {PAGE_SIGN_IN,
     {"[resource-id=1000]", "body", "#text-phone", "#text-phone popup", "#text-password",
      "#remember-password", "#auto-login", "#btn-login[btnid=22][default]", "#main", "#progress[collapsed]",
      "#progress>.content", "#btn-cancel[btnid=52]", "#error[collapsed]", "#error>.content", ".collapsible",
      "[linkid=10]", "[linkid=11]", "[linkid=13]"}},
    // The picker takes its row template out of "#result-list" once attached;
    // the picker tests check the rows made from it.
    {PAGE_MAIN,
     {"[resource-id=1001]", "#dashboard", "input[type=progress][name=battery][maxvalue=100]",
      "input[type=progress][name=signal][maxvalue=100]", "#message-ctrl", "[btnid=2]",
      "[btnid=16][name=filter][value=5]", "#message-search-ctrl", "#message-search-ctrl input[type=text]",
      "[linkid=1]", "[linkid=2]", "[btnid=106]", "[btnid=107]", "[btnid=108][collapsed]",
      "[btnid=109][collapsed]", "[btnid=110][collapsed]", ".empty-msg", "#spam-button",
      "#message-list[searchable]", "#message-list [role=list] > [role=container]",
      "#message-list [role=container] > [role=none][msg-dir]",
      ".title-bar > .from-cell > .from-title[linkid=7]", ".title-bar > .message-date",
      ".check-panel[btnid=14]", ".message-txt", "#message-list [type=vscrollbar]", ".nav > .first[linkid=63]",
      ".nav > .prev[linkid=60]", ".nav > .range", ".nav > .total", ".nav > .next[linkid=61]",
      ".nav > .last[linkid=64]", "#contact-ctrl", "#contact-ctrl [btnid=63]", "#contact-ctrl [btnid=1]",
      "[btnid=20][value=3]", "#contact-search-ctrl", "#contact-group-list[searchable]",
      "#contact-group-list [role=container]", "#contact-card", "#notifier-set", "#notifier.notification",
      // The notifier's nine items are read once when it attaches and the bar
      // then holds only the line shown (the message list shows "loading" at
      // once); notifier_test shows each of them.
      "#phone-disconnected.transparent-dlg", "#phone-disconnected [btnid=53]", "#dlg-contact-quick-entry",
      "#f-add-last", "#f-add-first", "#f-add-ctype>caption", "#f-add-number", "#f-add-note",
      "#f-upd-ctype>caption", "#f-upd-number", "#f-upd-note", "#f-upd-id", "#panel-search",
      "#quick-search-input", "#btn-search-clear", "#search-popup", "#result-list", "[panel=panel-add]",
      "[panel=panel-update]", "[btnid=18]", "[btnid=19]", "#cm-message-list [id=9]", "#cm-contact-list"}},
    {PAGE_CONTACTS_MANAGER,
     {"body",
      "#contact-list[searchable]",
      "#contact-list [role=container]",
      "#contact-form",
      ".select-reminder",
      ".action-bar",
      "#busy-mask",
      "#reminder-popup",
      "#f-lastname",
      "#f-firstname",
      "#f-company",
      "#f-title",
      "#f-mobile.tbl-field > .field-row",
      "#f-tel > .add-ctrl",
      "#f-email",
      "#f-addr [name=street]",
      "#f-addr [name=country]",
      "#f-note plaintext",
      ".field-select",
      "[btnid=50]",
      "[btnid=400]",
      "[btnid=401]",
      "[btnid=402]",
      "[btnid=403]",
      "[btnid=404]"}},
    // The chip template (".addr") is taken out by the recipients box once
    // attached; the compose tests check the chips made from it.
    {PAGE_COMPOSE,
     {"#addr-edit-ctrl", "#addr-count", "#chk-mobile-only[btnid=201][checked]", "#to-box",
      "#to-box > widget[type=text]", "#contact-editor>popup", "#send-status", "#message-input-panel",
      "#message-input-panel > plaintext#msg-txt", "#char-count", "#msg-count", "button[btnid=100]",
      "[btnid=102]"}},
    {PAGE_CONVERSATION,
     {"body", "#header>.name", "#thread-panel", "#message-view-panel", "head>.loading",
      // The bubble template leaves the page when thread-ctrl reads it
      // (conversation_test checks the bubbles made from it).
      ".info-msg[time-separator]", ".rejected [linkid=65]", "#message-input-panel > plaintext", "#char-count",
      "#msg-count", "#notifier", "#cm-htmlarea [id=9]"}},
    {PAGE_TOAST, {"#toast-panel", "#toast-body[btnid=301][thread-no]", "[btnid=300]"}},
    {PAGE_SETTINGS,
     {"#main", "#f-auto-start", "#f-auto-signin", "#f-auto-proxy", "#f-use-proxy", "#f-proxy-host",
      "#f-proxy-port", "#f-proxy-auth", "#f-proxy-user", "#f-proxy-pass", "#f-page-delta", "[btnid=51]"}},
    {PAGE_NOT_FOUND, {"title", "[linkid=50]"}},
    {PAGE_ABOUT, {"body", "#version", "button[name=OK]"}},
    {PAGE_LOADING, {"title"}},
};

// Looks at pages after loading, when their controls may already have taken templates out. A
// selector for such a template does not belong in the table: the compose page's .addr chip is left
// out for that reason.
TEST(ProgramResources, EveryLookedUpElementIsInItsPage) {
  // One bench serves the whole table; pages are loaded into it in turn, in ascending order of page
  // id because the map is sorted.
  testing::GuiBench bench;
  for (const auto& [page, selectors] : kLookups) {
    // A page that fails to load ends the test, since its selectors would then be tried without
    // that page. A missing element is merely recorded, so the rest of the selectors are still
    // tried.
    ASSERT_TRUE(bench.load_page(page)) << page;
    for (const char* selector : selectors)
      EXPECT_TRUE(bench.exists(selector)) << "page " << page << " has no " << selector;
  }
}

// An element can exist and still do nothing if its style names no behavior, which the lookup test
// would not notice. This one reads the behavior value that the style gives the element.
TEST(ProgramResources, PagesBindTheirControls) {
  testing::GuiBench bench;
  // Rows are page, selector and behavior name. A page appears once for every element checked on
  // it, so the main page has nine rows.
  const std::pair<int, std::pair<const char*, const char*>> bindings[] = {
      {PAGE_SIGN_IN, {"body", "login-ctrl"}},
      {PAGE_MAIN, {"#message-ctrl", "message-ctrl"}},
      {PAGE_MAIN, {"#contact-ctrl", "contact-group-ctrl"}},
      {PAGE_MAIN, {"#dashboard", "mobile-status"}},
      {PAGE_MAIN, {"#contact-search-ctrl", "search-input-ctrl"}},
      {PAGE_MAIN, {".check-panel", "modified-button"}},
      {PAGE_MAIN, {"#notifier-set", "notifier"}},
      {PAGE_MAIN, {"#dlg-contact-quick-entry", "contact-quick-entry"}},
      {PAGE_MAIN, {"#panel-search", "search-ctrl"}},
      {PAGE_MAIN, {"#quick-search-input", "search-input"}},
      {PAGE_CONTACTS_MANAGER, {"body", "contact-edit-control"}},
      {PAGE_CONTACTS_MANAGER, {"#contact-list", "contact-ctrl"}},
      {PAGE_CONTACTS_MANAGER, {".field-select", "field-select"}},
      {PAGE_COMPOSE, {"#addr-edit-ctrl", "addr-edit-ctrl"}},
      {PAGE_COMPOSE, {"#contact-editor", "contact-search-ctrl"}},
      {PAGE_COMPOSE, {"#to-box > widget", "addr-editbox"}},
      {PAGE_COMPOSE, {"#message-input-panel", "message-input"}},
      {PAGE_CONVERSATION, {"body", "thread-ctrl"}},
      {PAGE_CONVERSATION, {"#message-input-panel", "message-input"}},
      {PAGE_SETTINGS, {"#main", "settings-ctrl"}},
      {PAGE_ABOUT, {"body", "about-ctrl"}},
  };
  for (const auto& [page, binding] : bindings) {
    // Loads the page again for each row, even when the row before used the same one, so rows do
    // not depend on their order.
    ASSERT_TRUE(bench.load_page(page));
    // Searches for the name within the value instead of comparing the whole, so an element may
    // list other behaviors beside the expected one.
    EXPECT_NE(bench.page().style(bench.find(binding.first), "behavior").find(binding.second),
              std::string::npos)
        << page << " " << binding.first << " should bind " << binding.second;
  }
}

// Reads the text of the loaded page, not its source. The strings must match exactly, so a change
// of wording in the text table has to be repeated here.
TEST(ProgramResources, SignInPageTextsComeFromTheTable) {
  testing::GuiBench bench;
  ASSERT_TRUE(bench.load_page(PAGE_SIGN_IN));
  EXPECT_EQ(bench.text("#top-bar .res"), "欢迎使用Kilvo");
  // The same button is looked up by its id, number and default flag in kLookups; here its caption
  // is checked.
  EXPECT_EQ(bench.text("#btn-login"), "登录");
}

}  // namespace
}  // namespace TeGui
