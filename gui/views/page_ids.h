#pragma once
// The program's pages, by resource number ("res:1000.html").

namespace TeGui {

enum page_id : int {
  PAGE_SIGN_IN = 1000,
  PAGE_MAIN = 1001,
  PAGE_CONTACTS_MANAGER = 1002,
  PAGE_COMPOSE = 1003,
  PAGE_CONVERSATION = 1004,
  PAGE_TOAST = 1005,
  PAGE_SETTINGS = 1006,
  PAGE_NOT_FOUND = 1007,
  PAGE_ABOUT = 1008,
  PAGE_LOADING = 1009,
};

}  // namespace TeGui
