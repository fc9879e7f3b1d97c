/*
 * Maps numeric ids to fixed texts held in one table that is built on the first lookup and never
 * changed. Besides plain labels it holds tooltips with line breaks, web addresses and templates
 * with %s and %d places. A template's places set the order and type of the arguments its caller
 * must supply, so changing them means changing the caller too.
 */
#include "base/string_table.h"

#include <map>

namespace TeGui {
namespace {

const std::map<int, std::u16string>& strings() {
  // A function-local static is built once, even if several threads ask first at the same time.
  static const std::map<int, std::u16string> table = {
      {IDS_NEW_GROUP, u"新分组"},
      {IDS_GROUP_DELETED, u"分组已删除."},
      {IDS_CONTACT_DELETED, u"联系人已删除."},
      {IDS_NO_NETWORK, u"没有网络连接."},
      {IDS_LOADING, u"加载中..."},
      {IDS_PHONE_NOT_CONNECTED, u"手机没有连接"},
      {IDS_SEND_FAILED, u"发送不成功"},
      {IDS_NO_GROUPS, u"没有分组"},
      {IDS_NO_CONTACTS, u"没有联系人"},
      {IDS_CLICK_TO_ADD, u"点此添加"},
      {IDS_UP_TO_DATE, u"Kilvo已经是最新版本"},
      {IDS_NEW_VERSION, u"有新的版本"},
      {IDS_NO_MESSAGES, u"没有消息."},
      {IDS_CLICK_TO_ACTIVATE, u"点此激活手机"},
      {IDS_RESTORE, u"恢复"},
      {IDS_PHONE_NOT_CONNECTED_HINT, u"手机没有连接，您可以连接手机发送短信息"},
      {IDS_UNNAMED, u"（无命名）"},
      {IDS_NOTE, u"备注"},
      {IDS_MAIN_TITLE, u"Kilvo"},
      {IDS_FRAME_TITLE, u"Kilvo"},
      {IDS_CONTACTS_MANAGER_TITLE, u"管理通讯录 | Kilvo"},
      {IDS_TRAY_OFFLINE, u"Kilvo\n状态: 离线"},
      {IDS_TRAY_ONLINE, u"Kilvo\n状态: 在线"},
      {IDS_TRAY_SIGNING_IN, u"Kilvo\n状态: 登录中..."},
      {IDS_TRAY_PHONE_ONLINE, u"Kilvo\n状态: 在线\n手机: 在线"},
      {IDS_TRAY_PHONE_OFFLINE, u"Kilvo\n状态: 在线\n手机: 离线"},
      {IDS_TRAY_MENU_OPEN_MAIN, u"打开主窗口"},
      {IDS_TRAY_MENU_SIGN_OUT, u"登出"},
      {IDS_TRAY_MENU_ABOUT, u"关于"},
      {IDS_TRAY_MENU_EXIT, u"退出"},
      // The service's web pages live on its web host, port 8000.
      {IDS_REGISTER_URL, u"http://localhost:8000/register.php"},
      {IDS_RESET_PASSWORD_URL, u"http://localhost:8000/reset_password.php"},
      {IDS_DAYS_AGO, u"%s (%d天前)"},
      {IDS_MINUTES_AGO, u"%s (%d分钟前)"},
      {IDS_HOURS_AGO, u"%s (%d小时前)"},
      {IDS_NEW_MESSAGES, u"%d新消息"},
      {IDS_TITLE_WITH_ACCOUNT, u"Kilvo<%s>"},
      {IDS_MESSAGE_COUNT, u"%d条短信"},
      {IDS_NAME_WITH_NUMBER, u"%s<%s>"},
      {IDS_SYNCING_MESSAGES, u"正在同步消息 %d/%d"},
      {IDS_SYNCING_CONTACTS, u"正在同步联系人 %d/%d"},
      {IDS_EARLIER_MESSAGES, u"更早的消息"},
      {IDS_LATER_MESSAGES, u"更晚的消息"},
  };
  return table;
}

}  // namespace

// The reference stays valid until the statics are destroyed at exit, so callers need not copy the
// text.
const std::u16string& load_string(int id) {
  static const std::u16string missing;
  // `find` adds no entry for an unknown id: 30, for instance, gives the shared empty text, while 0
  // is a real id.
  auto found = strings().find(id);
  return found == strings().end() ? missing : found->second;
}

}  // namespace TeGui
