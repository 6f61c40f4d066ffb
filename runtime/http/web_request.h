// One HTTP (or file://) request: set it up, Send it to an HttpClient, then
// read IsDone and the results from the main thread as the client's Poll
// moves it along.
//
// Lifetime: the caller owns the request. It can be aborted, disposed or
// destroyed at any time, also while in flight; that removes it from its
// client at once and its completion callback never runs. Main thread only;
// a large body is digested and written to its file by a helper thread of its
// transfer, which is joined before the request is done.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/http/async_operation.h"

namespace Runtime {

class HttpClient;

enum class HttpMethod { Get, Post, Put };

// How a request ended, named as the engine names the outcomes.
enum class WebRequestResult {
  InProgress,           // not sent yet, or still in flight
  Success,              // transfer complete and status below 400 (or a local file read)
  ConnectionError,      // transport failure: refused, reset, time-out, short body, aborted
  ProtocolError,        // the server answered with status 400 or more
  DataProcessingError,  // the response could not be stored (target file, size limit) or the upload read
};

// "InProgress", "Success", "ConnectionError", "ProtocolError", "DataProcessingError".
const char* WebRequestResultName(WebRequestResult result);

// Escapes text as one application/x-www-form-urlencoded value: the UTF-8 bytes, with
// letters, digits and "*-._" kept, space as "+" and every other byte as "%XX".
std::string FormUrlEncode(std::string_view text);

// The file:// URL of a local path: every byte but letters, digits, "-._~" and
// "/" is written as "%XX", so that a name holding "?", "#" or "%" reads back
// as itself rather than as a query, a fragment or an escape.
std::string FileUrl(std::string_view path);

class WebRequest final : public AsyncOperation {
 public:
  using CompletedCallback = std::function<void(WebRequest&)>;

  // GET of `url`.
  static std::unique_ptr<WebRequest> Get(std::string url);
  // POST of `text` escaped by FormUrlEncode, content type "application/x-www-form-urlencoded".
  static std::unique_ptr<WebRequest> PostForm(std::string url, std::string_view text);
  // POST of raw bytes with the given content type.
  static std::unique_ptr<WebRequest> Post(std::string url, std::string bytes, std::string contentType);
  // PUT of raw bytes (no content type unless SetRequestHeader adds one).
  static std::unique_ptr<WebRequest> Put(std::string url, std::string bytes);
  // PUT of the file at `path`, streamed from disk when sent.
  static std::unique_ptr<WebRequest> PutFile(std::string url, std::string path);

  WebRequest(HttpMethod method, std::string url);
  // Disposes: an in-flight transfer is removed from its client and a partial download deleted.
  ~WebRequest() override;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // --- Set-up; ignored (with an error log) once sent. ---
  // Whole-request time-out in seconds, connection included; 0 (the default) means none.
  void SetTimeout(int seconds);
  // Body sent with POST or PUT, and its content type (empty sends none).
  void SetBody(std::string bytes, std::string contentType);
  // Body of a POST or PUT read from this file when sent. A file that cannot be opened
  // fails the send with DataProcessingError.
  void SetUploadFile(std::string path);
  // Writes the response body to `path` instead of memory: to a temporary file beside it,
  // renamed over `path` only on Success. Missing folders are created. On any failure
  // nothing is left behind and an existing file at `path` is untouched.
  void SetDownloadFile(std::string path);
  // With SetDownloadFile: on Success the body stays in its temporary file instead of
  // replacing the target, so that it can be checked first; CommitDownload then moves it.
  // An uncommitted temporary is deleted with the request (or by Dispose).
  void DeferDownloadCommit();
  // With SetDownloadFile: the body is kept in memory as well (Text, Data,
  // TakeData), for a caller that uses it at once and would otherwise read
  // the file back.
  void KeepBodyInMemory();
  // Adds a request header; a later call with the same name adds another line.
  void SetRequestHeader(std::string name, std::string value);
  // Fails the transfer with DataProcessingError once the body exceeds this many bytes; 0 = no limit.
  void SetMaxResponseBytes(std::uint64_t bytes);
  // Computes the MD5 of the response body as it arrives (to memory or to a file),
  // so that checking it needs no second pass over the bytes. Read it with Md5Hex.
  void EnableMd5();
  // Called once, inside HttpClient::Poll on the main thread, when the request finishes
  // (also when the send itself failed). Not called after Abort, Dispose or destruction.
  // The callback may destroy the request.
  void SetCompleted(CompletedCallback callback);

  // --- Life cycle. ---
  // Hands the request to `client`; the transfer starts at the client's next Poll.
  // Returns false when the request cannot start (sent before, bad set-up, upload file
  // unreadable, download target not writable): it is then done with its failure, and
  // its callback runs at the next Poll. Without an argument, HttpClient::Main() is used.
  bool Send(HttpClient& client);
  bool Send();
  // Stops an unfinished request: done with ConnectionError "Request aborted", bytes
  // received so far kept, no callback. Nothing happens to a finished one.
  void Abort();
  // Aborts and releases the body held in memory and a download not committed.
  void Dispose();
  // Renames the download kept by DeferDownloadCommit over the SetDownloadFile path
  // (without forcing it to disk, like every download to a file). False, with an error
  // log, when none is kept or the rename fails; the temporary is gone either way.
  bool CommitDownload();

  // --- Results, valid once done. ---
  bool IsDone() const override { return done_; }
  bool IsSent() const { return sent_; }
  WebRequestResult Result() const { return result_; }
  // The final HTTP status; 0 for file:// and when no answer arrived.
  long ResponseCode() const { return responseCode_; }
  // Empty on Success; the status line ("HTTP/1.1 404 Not Found") on ProtocolError; a
  // description of the failure otherwise ("Request timeout", "Request aborted", ...).
  const std::string& Error() const { return error_; }
  // The SetDownloadFile path; "" when the body goes to memory.
  const std::string& DownloadPath() const { return downloadPath_; }
  // The temporary file holding a successful download that waits for CommitDownload; "" otherwise.
  const std::string& PendingDownload() const { return pendingDownload_; }
  // The body held in memory (empty when downloaded to a file, unless kept).
  std::string_view Text() const { return body_; }
  std::span<const std::uint8_t> Data() const {
    return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
  }
  // Moves the body out, leaving it empty.
  std::string TakeData() { return std::exchange(body_, {}); }
  // Body bytes received so far, counted on failure too (a short body counts what arrived).
  std::uint64_t DownloadedBytes() const { return downloaded_; }
  // Request body bytes sent so far.
  std::uint64_t UploadedBytes() const { return uploaded_; }
  // The announced body length of the response, or -1 while unknown.
  std::int64_t ExpectedBytes() const { return expected_; }
  // With EnableMd5, once done: 32 lower-case hex digits of the MD5 of the body bytes
  // received (all of them on Success). Empty without EnableMd5 or before done.
  const std::string& Md5Hex() const { return md5Hex_; }

  const std::string& Url() const { return url_; }
  HttpMethod Method() const { return method_; }
  int Timeout() const { return timeoutSeconds_; }

 private:
  friend class HttpClient;
  struct Transfer;

  bool CheckNotSent(const char* what) const;
  void DropPendingDownload();

  HttpMethod method_;
  std::string url_;
  int timeoutSeconds_ = 0;
  std::string requestBody_;
  std::string contentType_;
  std::string uploadPath_;
  std::string downloadPath_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::uint64_t maxResponseBytes_ = 0;
  bool md5Enabled_ = false;
  bool deferCommit_ = false;
  bool keepBody_ = false;
  CompletedCallback completed_;

  bool sent_ = false;
  bool done_ = false;
  WebRequestResult result_ = WebRequestResult::InProgress;
  long responseCode_ = 0;
  std::string error_;
  std::string body_;
  std::uint64_t downloaded_ = 0;
  std::uint64_t uploaded_ = 0;
  std::int64_t expected_ = -1;
  std::string md5Hex_;
  std::string pendingDownload_;

  // Set while the request is in flight or waits for its callback.
  HttpClient* client_ = nullptr;
  std::unique_ptr<Transfer> transfer_;
};

}  // namespace Runtime
