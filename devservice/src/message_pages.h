#pragma once

// The conversation and message query pages, answered from the session's
// message store in UTF-16LE JSON:
//   /loadThreads.php       ?ssid&page&delta          conversation list
//   /loadMessages.php      ?ssid&thread_id|no&message_id[&is_search=1][&down=1]
//   /messageBox.php        ?ssid&type&page&delta     a mailbox
//   /getThread.php         ?ssid&no|id               one conversation with its name
//   /getUnreadMessages.php ?ssid
//   /searchMessages.php    ?ssid&page, keyword as the UTF-16LE body
//   /spamMessages.php      ?ssid&page
// Pages count from 0. An unknown session, and a conversation that does not
// exist, answer {"data":null}.

#include "devservice/model_routes.h"

namespace kilvo::dev {

void register_message_pages(ModelRoutes& routes);

}  // namespace kilvo::dev
