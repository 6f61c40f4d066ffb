// The process's socket thread: one Asio context run by one thread, started
// on first use and never stopped. Internal to runtime/net.
#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <thread>

namespace Runtime::Net {

class SocketThread {
 public:
  static SocketThread& Instance();
  boost::asio::io_context& io() { return io_; }
  std::thread::id id() const { return id_; }

 private:
  SocketThread();
  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::thread thread_;
  std::thread::id id_;
  std::atomic<bool> started_{false};
};

}  // namespace Runtime::Net
