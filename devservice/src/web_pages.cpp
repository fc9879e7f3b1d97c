/*
 * Serves two HTML pages from the model's routes: one that registers an account and one that asks
 * for an account name to reset a password. A visit to the first changes the model: it creates an
 * account with a free number and a random password, then writes both into the page so that the
 * client can sign in with them. The second is fixed text and leaves the model alone.
 */
#include "web_pages.h"

#include <random>
#include <string>

namespace kilvo::dev {
namespace {

// Makes text fit for element content and for quoted attribute values. Each input character is
// looked at once, so the ampersand of an inserted entity is not escaped again: a<b becomes a&lt;b.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Widens char by char, which is right for ASCII only; the callers pass strings of digits.
std::u16string widened(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

Reply html(std::string page) {
  Reply reply;
  reply.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
  reply.body = std::move(page);
  return reply;
}

// A visit registers a new account whose phone has not bound yet: the next
// free number from 13900000001 on, with a made-up six-digit password.
std::pair<std::string, std::string> register_account(model::Model& model) {
  // One generator per thread, so that requests served on different threads share no random state
  // and need no lock.
  thread_local std::mt19937 random(std::random_device{}());
  // The lower bound of 100000 rules out leading zeros, so the text is six digits long.
  std::string password = std::to_string(std::uniform_int_distribution<int>(100000, 999999)(random));
  // The numbers do not fit in 32 bits, hence long long. The search starts from the first number on
  // each visit and passes over those already taken.
  for (long long number = 13900000001;; ++number) {
    const std::string name = std::to_string(number);
    if (model.account(widened(name))) continue;
    model::Account account;
    account.name = widened(name);
    account.password = widened(password);
    // The remainder stays below 1000000000 and so fits in an int32: 13900000001 gives 900000001.
    account.user_id = static_cast<std::int32_t>(number % 1000000000);
    account.display_name = widened(name);
    // While this is false, a sign-in is answered with kSignedInPhoneInactive instead of kSignedIn,
    // and a bind schedules the activation if a delay is set.
    account.phone_active = false;
    model.put_account(std::move(account));
    return {name, password};
  }
}

// The page after a registration: the ids, btnids and attributes that the
// client's "register-ctrl" reads; it signs in with "phone" and "pass" and
// waits for the phone to come online.
std::string register_page(const std::string& phone, const std::string& password) {
  // The raw string is interrupted twice to put in the escaped phone and password. The page has no
  // script: it starts with the waiting panel shown, the other panels, "login" and "retry"
  // collapsed and "finish" disabled, and leaves changes of state to the behavior named in the body
  // style.
  return R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>注册</title>
<style>
  body { behavior: register-ctrl; font-family: sans-serif; font-size: 10pt; padding: 16px 24px; color: #333; }
  [collapsed] { visibility: collapse; }
  h1 { font-size: 14pt; margin: 0 0 12px 0; }
  p { margin: 8px 0; }
  label { display: inline-block; width: 60px; }
  input { width: 180px; }
  #progress { height: 4px; margin: 12px 0; background-color: #dde6f0; }
  #progress[animation=on] { background-color: #2f7fd8; }
  .panel { margin: 8px 0; padding: 8px; border: 1px solid #dde6f0; }
  #mobile-timeout { color: #c0392b; }
  button { margin-right: 8px; }
  #retry, #finish { padding: 3px 16px; border: 1px solid #2466b0; border-radius: 3px; background-color: #2f7fd8;
                    color: white; cursor: pointer; }
  #retry:disabled, #finish:disabled { border-color: #b5c2d3; background-color: #dde4ee; color: #8a96a6; }
</style>
</head>
<body>
  <h1>注册成功，请激活手机</h1>
  <p><label for="phone">账号</label><input type="text" id="phone" readonly value=")" +
         escaped(phone) + R"("></p>
  <p><label for="pass">密码</label><input type="password" id="pass" value=")" +
         escaped(password) + R"("></p>
  <div id="progress" animation="on"></div>
  <div class="panel" id="mobile-activating">请在手机上安装并启动客户端，等待手机上线……</div>
  <div class="panel" id="mobile-activated" collapsed>手机已上线，账号激活完成。</div>
  <div class="panel" id="mobile-timeout" collapsed>等待超时，手机没有上线。</div>
  <p>
    <button type="checkbox" id="login" checked collapsed>立即使用此账号</button>
  </p>
  <p>
    <button id="retry" btnid="801" collapsed>重试</button>
    <button id="finish" btnid="800" disabled>完成</button>
  </p>
</body>
</html>
)";
}

// Nothing from the request or the model goes into this text, so it needs no escaping.
const char* const kResetPasswordPage = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>找回密码</title>
<style>
  body { font-family: sans-serif; font-size: 10pt; padding: 16px 24px; color: #333; }
  h1 { font-size: 14pt; margin: 0 0 12px 0; }
  input { width: 180px; }
  #send { padding: 3px 16px; border: 1px solid #2466b0; border-radius: 3px; background-color: #2f7fd8;
          color: white; cursor: pointer; }
</style>
</head>
<body>
  <h1>找回密码</h1>
  <p>请输入账号，新密码将以短信发送到绑定的手机。</p>
  <form method="post" action="/reset_password.php">
    <p><label for="account">账号</label> <input type="text" id="account" name="account"></p>
    <p><button type="submit" id="send">发送新密码</button></p>
  </form>
</body>
</html>
)";

}  // namespace

void register_web_pages(ModelRoutes& routes) {
  // Each request that reaches this handler registers another account, so reloading the page yields
  // a new number and password.
  routes.set_path("/register.php", [](const RecordedRequest&, model::Model& model) -> std::optional<Reply> {
    const auto [phone, password] = register_account(model);
    return html(register_page(phone, password));
  });
  routes.set_path("/reset_password.php", [](const RecordedRequest&, model::Model&) -> std::optional<Reply> {
    return html(kResetPasswordPage);
  });
}

}  // namespace kilvo::dev
