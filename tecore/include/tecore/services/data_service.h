#pragma once
// Makes sure the local data folders exist: the data folder (settings,
// history, updates) and one folder per account below it. The caller keeps
// the object alive and joins the thread it gets (no shared owner).

#include <boost/function.hpp>
#include <boost/thread/thread.hpp>
#include <filesystem>
#include <optional>
#include <string>

#include "tecore/model/user.h"

namespace TeCore::Svc {

class DataService {
 public:
  // Called by Init(User&) with the account folder's path when set.
  boost::function<void(std::u16string)> on_ready;

  DataService();
  DataService(const DataService& other);
  DataService& operator=(const DataService& other);
  virtual ~DataService();

  // Creates the data folder.
  virtual void Init();
  // Creates the account folder (and the data folder), then calls on_ready.
  virtual void Init(Mdl::User& user);
  // Init() on a new thread; the caller must join before this object goes.
  virtual boost::thread InitAsync();
  // Init(User&) on a new thread with a copy of the user; join as above.
  virtual boost::thread InitAsync(Mdl::User& user);

 protected:
  void prepare();
  void prepare(Mdl::User& user);
};

class MockDataService : public DataService {
 public:
  using DataService::InitAsync;
  boost::thread InitAsync(Mdl::User& user) override;
};

}  // namespace TeCore::Svc
