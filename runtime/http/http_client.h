// The engine's HTTP service: runs every sent WebRequest over libcurl's multi
// interface without blocking. The frame driver calls Poll once per frame;
// nothing moves between polls. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_set>
#include <vector>

namespace Runtime {

class WebRequest;

class HttpClient {
 public:
  HttpClient();
  // Every request still in flight or waiting for its callback ends as aborted
  // (ConnectionError "Request aborted", no callback) and is detached.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The process-wide client used by WebRequest::Send(); created on first use, never destroyed.
  static HttpClient& Main();

  // Moves every transfer along as far as it can without waiting, finishes the
  // completed ones (a large body once its helper thread has digested and written
  // all of it), then runs the completion callbacks queued before this call, in
  // completion order. A nested call from a callback does nothing; a callback
  // must not destroy the client.
  void Poll();
  // Blocks until some transfer has work or `maxMilliseconds` pass, for loops that
  // would otherwise spin (tools, tests). Returns at once when callbacks are queued
  // or a transfer waits for the next Poll's body budget.
  void Wait(int maxMilliseconds);

  // At most about this many body bytes are taken in per Poll, over all transfers
  // (one piece per transfer more at worst): a transfer that finds the budget spent
  // is paused until the next Poll, so that a frame does not spend tens of ms
  // receiving. 0 = no limit.
  void SetBodyBytesPerPoll(std::uint64_t bytes) { bodyBytesPerPoll_ = bytes; }
  static constexpr std::uint64_t kDefaultBodyBytesPerPoll = 4 * 1024 * 1024;

  // Requests sent and not yet finished.
  std::size_t InFlightCount() const { return inFlight_.size(); }
  // Finished requests whose callbacks have not run yet.
  std::size_t QueuedCallbackCount() const { return callbacks_.size(); }

 private:
  friend class WebRequest;

  // Called by WebRequest::Send after the set-up checks; false when curl refused it.
  bool Start(WebRequest& request);
  // Queues the callback of a request that finished (or failed to start).
  void QueueCallback(WebRequest& request);
  // Takes the request out of every list and releases its transfer; no callback.
  void Forget(WebRequest& request);
  void Finish(WebRequest& request, int curlCode);

  void* multi_ = nullptr;  // CURLM*
  std::unordered_set<WebRequest*> inFlight_;
  std::deque<WebRequest*> callbacks_;
  // Received in full, waiting for their body sink to catch up; in completion order.
  std::vector<WebRequest*> finishing_;
  std::uint64_t bodyBytesPerPoll_ = kDefaultBodyBytesPerPoll;
  std::int64_t pollBudget_ = 0;  // body bytes this Poll may still take in
  bool polling_ = false;
};

}  // namespace Runtime
