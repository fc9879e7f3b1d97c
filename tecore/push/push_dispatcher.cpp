/*
 * Handles messages in arrival order on one worker thread, except login responses, which each get a
 * thread of their own and so do not wait behind the queue. One mutex guards the queue, the flags
 * and the thread list.
 */
#include "tecore/push/push_dispatcher.h"

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "tecore/zrp/commands.h"

push_dispatcher::push_dispatcher(const push_context& context) : m_context(context) {}

push_dispatcher::~push_dispatcher() {
  {
    boost::lock_guard<boost::mutex> lock(m_mutex);
    m_quit = true;
    m_changed.notify_all();
  }
  if (m_thread.joinable()) m_thread.join();
  // Login handlers are waited for too, as they may still be running.
  for (boost::thread& thread : m_network_threads) thread.join();
}

void push_dispatcher::post(boost::shared_ptr<TeCore::Zrp::ZRPMsg> msg) {
  if (!msg) return;
  if (msg->cmd == TeCore::Zrp::Cmd::LOGIN_RESPONSE) {
    auto handler = boost::make_shared<message_handler>(std::move(msg), m_context);
    boost::lock_guard<boost::mutex> lock(m_mutex);
    // A zero wait joins and removes the threads that have finished, without blocking on the
    // others.
    std::erase_if(m_network_threads,
                  [](boost::thread& kept) { return kept.try_join_for(boost::chrono::seconds(0)); });
    m_network_threads.emplace_back([handler] { handler->dispatch(); });
    return;
  }
  boost::lock_guard<boost::mutex> lock(m_mutex);
  // Started on first use: a dispatcher built at library load starts nothing.
  if (!m_thread.joinable()) m_thread = boost::thread([this] { run(); });
  m_queue.push_back(std::move(msg));
  m_changed.notify_all();
}

void push_dispatcher::drain() {
  // An empty queue is not enough, as the last message may still be in dispatch. Login threads are
  // not waited for.
  boost::unique_lock<boost::mutex> lock(m_mutex);
  while (!m_queue.empty() || m_busy) m_changed.wait(lock);
}

void push_dispatcher::run() {
  boost::unique_lock<boost::mutex> lock(m_mutex);
  for (;;) {
    while (m_queue.empty() && !m_quit) m_changed.wait(lock);
    // Quitting takes effect only once the queue is empty, so messages already posted are still
    // dispatched.
    if (m_queue.empty()) return;
    auto handler = boost::make_shared<message_handler>(std::move(m_queue.front()), m_context);
    m_queue.pop_front();
    m_busy = true;
    lock.unlock();
    handler->dispatch();
    // Released before m_busy clears, so drain cannot return while this reference to the handler
    // remains.
    handler.reset();
    lock.lock();
    m_busy = false;
    m_changed.notify_all();
  }
}
