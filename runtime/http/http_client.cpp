/*
 * Drives HTTP and file transfers over a single curl multi handle, advanced by Poll. Start
 * configures an easy handle and puts the request into inFlight_; curl then calls back into OnBody,
 * OnHeader, OnRead and OnSeek, which find their state through the request pointer. Large bodies
 * may be digested and written by a sink, so a transfer curl has completed can wait in finishing_
 * before Finish settles its result and queues its callback. A request in finishing_ stays in
 * inFlight_ until Finish or Forget takes it out. Release must run while the multi handle still
 * exists.
 */
#include "runtime/http/http_client.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "runtime/http/transfer_private.h"
#include "runtime/http/web_request.h"
#include "runtime/log.h"

namespace Runtime {

namespace {

// A larger announced length is not trusted for the up-front reservation.
constexpr curl_off_t kMaxReserve = 64 * 1024 * 1024;
// From this announced length on, the digest and the file writes of a body run
// on a thread of their own; below it a thread costs more than it saves.
constexpr curl_off_t kSinkMinBytes = 256 * 1024;

// The header stores the handle as void*, which keeps curl's types out of it; this is the cast
// back.
CURLM* Multi(void* multi) {
  return static_cast<CURLM*>(multi);
}

// Loopback never goes through a proxy from the environment; other hosts keep
// the environment's proxy settings and its exclusions.
std::string NoProxyList() {
  std::string list = "127.0.0.1,localhost,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    // The first variable with a non-empty value wins, lower case before upper case; the two are
    // not merged.
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
      list += ',';
      list += value;
      break;
    }
  }
  return list;
}

// Three frequent failures get a fixed text. Other codes use the detail curl wrote into the error
// buffer, or curl's generic text for the code when that buffer is empty.
std::string DescribeCurlError(CURLcode code, const char* errorBuffer) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return "Request timeout";
    case CURLE_COULDNT_CONNECT: return "Cannot connect to destination host";
    case CURLE_COULDNT_RESOLVE_HOST: return "Cannot resolve destination host";
    default: break;
  }
  if (errorBuffer != nullptr && errorBuffer[0] != '\0') return errorBuffer;
  return curl_easy_strerror(code);
}

// Room for a body of `length` bytes. A large one is asked to come in huge
// pages: its memory is new (it is kept whole, and handed on), and taking it
// 4 KiB at a time cost the receiving thread a page fault every 4 KiB.
void ReserveBody(std::string& body, std::size_t length) {
  body.reserve(length);
#if defined(__linux__)
  constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
  // A range of at least 4 MiB contains one whole aligned 2 MiB page wherever it begins; a shorter
  // one might contain none.
  if (length < 2 * kHugePage) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(body.data());
  // The start is rounded up and the end down, so the advice covers only whole pages inside the
  // string's own buffer. A buffer from 3 MiB to 11 MiB gives 4 MiB to 10 MiB, that is three huge
  // pages.
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + body.capacity()) & ~(kHugePage - 1);
  // The result is ignored because this is only a hint: if the kernel declines, the reserved memory
  // works as before with ordinary pages.
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

// Returns a view into the caller's bytes, so it must be copied if it is to outlive them.
std::string_view TrimLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
    line.remove_suffix(1);
  }
  return line;
}

}  // namespace

// --- Transfer: curl callbacks, on the main thread inside curl_multi_perform. ---

void WebRequest::Transfer::Release(CURLM* multi) {
  // First: the sink thread may still use the digest and the file.
  sink.reset();
  // The handle leaves the multi before its cleanup, as curl requires. inMulti is still false when
  // Start fails to add the handle, and the removal is then skipped.
  if (easy != nullptr) {
    if (inMulti && multi != nullptr) curl_multi_remove_handle(multi, easy);
    inMulti = false;
    curl_easy_cleanup(easy);
    easy = nullptr;
  }
  // curl uses the header list without copying it, so it is freed only after the easy handle is
  // gone.
  if (headers != nullptr) {
    curl_slist_free_all(headers);
    headers = nullptr;
  }
  if (md5 != nullptr) {
    EVP_MD_CTX_free(md5);
    md5 = nullptr;
  }
  if (in != nullptr) {
    std::fclose(in);
    in = nullptr;
  }
  if (out != nullptr) {
    std::fclose(out);
    out = nullptr;
  }
  // A temp path still set here belongs to a download that was not committed, so the file goes.
  // Finish clears the path once the file has been renamed or handed to the request. Errors are
  // swallowed, since the result is already decided or no longer wanted.
  if (!tempPath.empty()) {
    std::error_code ec;
    std::filesystem::remove(tempPath, ec);
    tempPath.clear();
  }
}

// Takes one piece of the body. Returning anything but the piece's size makes curl end the transfer
// with a write error; storeFailed and storeError are set first so that Finish reports the real
// cause instead.
size_t WebRequest::Transfer::OnBody(char* data, size_t size, size_t count, void* user) {
  auto& request = *static_cast<WebRequest*>(user);
  auto& transfer = *request.transfer_;
  const size_t bytes = size * count;
  if (transfer.pollBudget != nullptr) {
    // The budget is tested before the piece is charged to it, so the last piece may overdraw it.
    // With 10 bytes left, a piece of 16384 is accepted and leaves -16374; the next piece pauses
    // its transfer.
    if (*transfer.pollBudget <= 0) {
      // curl keeps the piece and hands it over again once unpaused.
      transfer.paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    *transfer.pollBudget -= static_cast<std::int64_t>(bytes);
  }
  // Counted only after the pause check: a paused piece is delivered again and would otherwise
  // count twice.
  request.downloaded_ += bytes;
  const bool toMemory = transfer.out == nullptr || request.keepBody_;
  // The length is looked up once, at the first piece, because the headers have been read by then.
  // A length below zero means none was announced, and the body then grows as it arrives with no
  // sink.
  if (!transfer.lengthChecked) {
    transfer.lengthChecked = true;
    curl_off_t length = -1;
    if (curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length >= 0) {
      request.expected_ = length;
      if (toMemory && length <= kMaxReserve) ReserveBody(request.body_, static_cast<std::size_t>(length));
      // A sink is started only if there is a digest or a file to feed. A 1 MiB body with an MD5
      // passes the 256 KiB threshold and gets one; the same body kept in memory without a digest
      // does not.
      if (length >= kSinkMinBytes && (transfer.md5 != nullptr || transfer.out != nullptr)) {
        try {
          // The callback runs away from the main thread; curl_multi_wakeup is one of the few multi
          // calls curl allows from another thread.
          transfer.sink = std::make_unique<BodySink>(transfer.md5, transfer.out,
                                                     [multi = transfer.multi] { curl_multi_wakeup(multi); });
          // A body with its room reserved never moves, so the sink can read it in place.
          transfer.sinkInPlace = toMemory && request.body_.capacity() >= static_cast<std::size_t>(length);
        } catch (const std::system_error&) {
          // No thread to be had: the work stays here.
        }
      }
    }
  }
  // Checked before the piece is stored, so the body and the file never exceed the limit. A limit
  // of 0 means none.
  if (request.maxResponseBytes_ != 0 && request.downloaded_ > request.maxResponseBytes_) {
    transfer.storeFailed = true;
    transfer.storeError = Format("Response larger than {0} bytes", request.maxResponseBytes_);
    return 0;
  }
  if (transfer.sink) {
    int error = 0;
    // A write or digest error on the sink's thread becomes visible here at a later piece and ends
    // the transfer early. An error after the last piece is picked up by Finish.
    if (transfer.sink->Failed(error)) {
      transfer.storeFailed = true;
      transfer.storeError = SinkError(request, error);
      return 0;
    }
    if (transfer.sinkInPlace) {
      // Growing past the room would move the bytes the sink still reads.
      if (request.body_.capacity() - request.body_.size() < bytes) {
        transfer.storeFailed = true;
        transfer.storeError = Format("Response longer than the {0} bytes announced", request.expected_);
        return 0;
      }
      // The offset is taken before the append, so the sink receives the address of the new bytes
      // inside the body and not curl's buffer, which is only valid during this call.
      const std::size_t at = request.body_.size();
      request.body_.append(data, bytes);
      transfer.sink->PushInPlace(request.body_.data() + at, bytes);
      return bytes;
    }
    // Here the body may move as it grows, so the sink is given curl's bytes through Push instead
    // of a pointer into the body.
    if (toMemory) request.body_.append(data, bytes);
    transfer.sink->Push(data, bytes);
    return bytes;
  }
  if (transfer.out != nullptr && std::fwrite(data, 1, bytes, transfer.out) != bytes) {
    transfer.storeFailed = true;
    transfer.storeError = Format("Cannot write file {0}: {1}", request.downloadPath_, std::strerror(errno));
    return 0;
  }
  if (toMemory) request.body_.append(data, bytes);
  // While the bytes are still in the cache.
  if (transfer.md5 != nullptr && EVP_DigestUpdate(transfer.md5, data, bytes) != 1) {
    transfer.storeFailed = true;
    transfer.storeError = "Cannot update the MD5 digest";
    return 0;
  }
  return bytes;
}

// Turns a sink's error into text: kDigestFailed is its own marker, and other values are treated as
// an errno from writing the file.
std::string WebRequest::Transfer::SinkError(const WebRequest& request, int error) {
  if (error == BodySink::kDigestFailed) return "Cannot update the MD5 digest";
  return Format("Cannot write file {0}: {1}", request.downloadPath_, std::strerror(error));
}

// curl passes one header line per call, without a terminating zero, so the line is bounded by its
// size.
size_t WebRequest::Transfer::OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& request = *static_cast<WebRequest*>(user);
  const size_t bytes = size * count;
  std::string_view line(data, bytes);
  // Finish uses the status line as the error text, so after a redirect it must be that of the last
  // response. "HTTP/1.1 404 Not Found" is kept without its line end.
  if (line.starts_with("HTTP/")) {
    // A new response (after a redirect, say) starts over.
    request.transfer_->statusLine = TrimLine(line);
    request.expected_ = -1;
  }
  return bytes;
}

// Feeds the upload from the open file or, without one, from the request's memory. Returning 0
// tells curl the body has ended.
size_t WebRequest::Transfer::OnRead(char* buffer, size_t size, size_t count, void* user) {
  auto& request = *static_cast<WebRequest*>(user);
  auto& transfer = *request.transfer_;
  const size_t capacity = size * count;
  if (transfer.in != nullptr) {
    size_t read = std::fread(buffer, 1, capacity, transfer.in);
    // fread also returns 0 on an error, which must abort the transfer or it would pass for a
    // normal end of file.
    if (read == 0 && std::ferror(transfer.in)) {
      transfer.storeFailed = true;
      transfer.storeError = Format("Cannot read file {0}: {1}", request.uploadPath_, std::strerror(errno));
      return CURL_READFUNC_ABORT;
    }
    return read;
  }
  const std::string& body = request.requestBody_;
  size_t left = body.size() - std::min<std::uint64_t>(transfer.readOffset, body.size());
  // A body of 10 bytes read through a 4-byte buffer goes out as 4, 4, 2 and then 0.
  size_t n = std::min(left, capacity);
  std::memcpy(buffer, body.data() + transfer.readOffset, n);
  transfer.readOffset += n;
  return n;
}

// curl calls this to rewind the body when it has to send it again, for example on a new connection
// or after some redirects. Only absolute positions are supported.
int WebRequest::Transfer::OnSeek(void* user, curl_off_t offset, int origin) {
  auto& request = *static_cast<WebRequest*>(user);
  auto& transfer = *request.transfer_;
  if (origin != SEEK_SET || offset < 0) return CURL_SEEKFUNC_CANTSEEK;
  if (transfer.in != nullptr) {
    return ::fseeko(transfer.in, offset, SEEK_SET) == 0 ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
  }
  // An offset equal to the size is valid and means that nothing is left to send.
  if (static_cast<std::uint64_t>(offset) > request.requestBody_.size()) return CURL_SEEKFUNC_FAIL;
  transfer.readOffset = static_cast<std::uint64_t>(offset);
  return CURL_SEEKFUNC_OK;
}

// --- HttpClient ---

HttpClient::HttpClient() {
  // curl's global set-up is per process, while several clients may exist, so it runs for the first
  // one only.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
  if (multi_ == nullptr) Debug::LogError("HttpClient: curl_multi_init failed");
}

HttpClient::~HttpClient() {
  // Releases in place instead of calling Forget, which would erase from the set being iterated.
  // The requests outlive the client, so each gets a final state and loses its pointer back.
  for (WebRequest* request : inFlight_) {
    request->transfer_->Release(Multi(multi_));
    request->transfer_.reset();
    request->done_ = true;
    request->result_ = WebRequestResult::ConnectionError;
    request->error_ = "Request aborted";
    request->client_ = nullptr;
  }
  // Requests in finishing_ are also in inFlight_, so the loop above has already dealt with them.
  inFlight_.clear();
  finishing_.clear();
  // These requests have finished and keep their result; they are only detached, and their
  // callbacks do not run.
  for (WebRequest* request : callbacks_) request->client_ = nullptr;
  callbacks_.clear();
  // Comes last, because the releases above still remove their handles from it.
  if (multi_ != nullptr) curl_multi_cleanup(Multi(multi_));
}

HttpClient& HttpClient::Main() {
  // Never destroyed: requests held by other statics may outlive any exit order.
  static HttpClient* main = new HttpClient();
  return *main;
}

// Expects request.transfer_ to be set up already. On false the request is in none of the client's
// lists; on true it must stay at its address until it is finished or forgotten, since curl and
// inFlight_ hold pointers to it.
bool HttpClient::Start(WebRequest& request) {
  if (multi_ == nullptr) return false;
  auto& transfer = *request.transfer_;
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return false;
  transfer.easy = easy;
  transfer.multi = Multi(multi_);
  // A file URL leaves the budget pointer null, so OnBody neither charges nor pauses such a
  // transfer.
  if (!transfer.fileUrl) transfer.pollBudget = &pollBudget_;

  curl_easy_setopt(easy, CURLOPT_URL, request.url_.c_str());
  // Poll reads this pointer back to find the request that belongs to a completed handle.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &request);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // curl writes into this buffer for as long as the handle lives, so the transfer must outlast the
  // handle.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
  // Narrower than the list above: a caller may ask for a file URL, but a server cannot redirect to
  // one.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Built at the first Start and kept; later changes to the environment have no effect.
  static const std::string noProxy = NoProxyList();
  curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
  // Limits the whole transfer, not just the connection. Zero or a negative value sets no limit.
  if (request.timeoutSeconds_ > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, long{request.timeoutSeconds_});

  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::Transfer::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::Transfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &request);

  const bool hasBody = request.method_ != HttpMethod::Get;
  if (hasBody) {
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &WebRequest::Transfer::OnRead);
    curl_easy_setopt(easy, CURLOPT_READDATA, &request);
    curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &WebRequest::Transfer::OnSeek);
    curl_easy_setopt(easy, CURLOPT_SEEKDATA, &request);
    const auto size = static_cast<curl_off_t>(transfer.uploadSize);
    // No POSTFIELDS are set, so curl fetches a POST body through OnRead too. The other methods
    // with a body go out as uploads, which HTTP sends as PUT.
    if (request.method_ == HttpMethod::Post) {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, size);
    } else {
      curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, size);
    }
    // Send the body at once rather than waiting for a "100 Continue".
    transfer.headers = curl_slist_append(transfer.headers, "Expect:");
    // curl adds its own form type to a POST; an empty "Content-Type:" removes it.
    const std::string type =
        request.contentType_.empty() ? "Content-Type:" : "Content-Type: " + request.contentType_;
    // curl_slist_append copies the string, so the temporary may go out of scope.
    transfer.headers = curl_slist_append(transfer.headers, type.c_str());
  }
  for (const auto& [name, value] : request.headers_) {
    transfer.headers = curl_slist_append(transfer.headers, (name + ": " + value).c_str());
  }
  if (transfer.headers != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);

  // A refused handle is released at once. The request joins inFlight_ only after this succeeds, so
  // every entry there has a live handle.
  if (curl_multi_add_handle(Multi(multi_), easy) != CURLM_OK) {
    transfer.Release(Multi(multi_));
    return false;
  }
  transfer.inMulti = true;
  inFlight_.insert(&request);
  request.client_ = this;
  return true;
}

// With no callback to run, the request is detached straight away. Otherwise client_ stays set
// until Poll takes it from the queue, so that Forget can still remove it.
void HttpClient::QueueCallback(WebRequest& request) {
  if (!request.completed_) {
    request.client_ = nullptr;
    return;
  }
  request.client_ = this;
  callbacks_.push_back(&request);
}

void HttpClient::Forget(WebRequest& request) {
  if (inFlight_.erase(&request) > 0) {
    curl_off_t uploaded = 0;
    // The upload count has to be read before Release destroys the handle.
    if (request.transfer_->easy != nullptr &&
        curl_easy_getinfo(request.transfer_->easy, CURLINFO_SIZE_UPLOAD_T, &uploaded) == CURLE_OK) {
      request.uploaded_ = static_cast<std::uint64_t>(uploaded);
    }
    request.transfer_->Release(Multi(multi_));
    request.transfer_.reset();
  }
  if (auto it = std::find(callbacks_.begin(), callbacks_.end(), &request); it != callbacks_.end()) {
    callbacks_.erase(it);
  }
  std::erase(finishing_, &request);
  request.client_ = nullptr;
}

// Settles a request whose transfer curl has completed. The order matters: curl's figures are read
// while the handle lives, the sink is drained before the file is closed and the digest finished,
// and the temp file is renamed only after it is closed.
void HttpClient::Finish(WebRequest& request, int curlCode) {
  auto& transfer = *request.transfer_;
  const auto code = static_cast<CURLcode>(curlCode);
  long status = 0;
  // Stays 0 when no HTTP response arrived, as with a file URL or a failed connection.
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  request.responseCode_ = status;
  curl_off_t uploaded = 0;
  if (curl_easy_getinfo(transfer.easy, CURLINFO_SIZE_UPLOAD_T, &uploaded) == CURLE_OK) {
    request.uploaded_ = static_cast<std::uint64_t>(uploaded);
  }
  curl_off_t length = -1;
  if (curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
      length >= 0) {
    request.expected_ = length;
  }
  if (transfer.sink) {
    int error = 0;
    // An error recorded earlier is kept, because it is the first cause.
    if (!transfer.sink->Drain(error) && !transfer.storeFailed) {
      transfer.storeFailed = true;
      transfer.storeError = WebRequest::Transfer::SinkError(request, error);
    }
    transfer.sink.reset();
  }
  if (transfer.out != nullptr) {
    // fclose flushes buffered bytes, so a full disk may show up only here. It counts only if curl
    // itself succeeded; otherwise curl's error is reported.
    bool closed = std::fclose(transfer.out) == 0;
    transfer.out = nullptr;
    if (!closed && !transfer.storeFailed && code == CURLE_OK) {
      transfer.storeFailed = true;
      transfer.storeError = Format("Cannot write file {0}: {1}", request.downloadPath_, std::strerror(errno));
    }
  }

  if (transfer.md5 != nullptr) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(transfer.md5, digest, &length) == 1) {
      static constexpr char kHex[] = "0123456789abcdef";
      request.md5Hex_.clear();
      for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3f becomes "3" and then "f", so an MD5 of 16 bytes gives 32
        // characters.
        request.md5Hex_.push_back(kHex[digest[i] >> 4]);
        request.md5Hex_.push_back(kHex[digest[i] & 15]);
      }
    } else if (!transfer.storeFailed) {
      transfer.storeFailed = true;
      transfer.storeError = "Cannot finish the MD5 digest";
    }
  }

  // Storage errors go first: a refused piece also makes curl return an error code, which would
  // turn a full disk into a ConnectionError.
  if (transfer.storeFailed) {
    request.result_ = WebRequestResult::DataProcessingError;
    request.error_ = transfer.storeError;
  } else if (code != CURLE_OK) {
    request.result_ = WebRequestResult::ConnectionError;
    request.error_ = DescribeCurlError(code, transfer.errorBuffer);
  } else if (status >= 400) {
    request.result_ = WebRequestResult::ProtocolError;
    request.error_ = transfer.statusLine.empty() ? Format("HTTP/1.1 {0}", status) : transfer.statusLine;
  } else {
    request.result_ = WebRequestResult::Success;
  }

  // With deferCommit_ the complete temp file is handed to the request through pendingDownload_.
  // Clearing the path afterwards keeps Release from deleting that file.
  if (request.result_ == WebRequestResult::Success && !transfer.tempPath.empty() && request.deferCommit_) {
    request.pendingDownload_ = std::move(transfer.tempPath);
    transfer.tempPath.clear();
  } else if (request.result_ == WebRequestResult::Success && !transfer.tempPath.empty()) {
    std::error_code ec;
    // The target path is touched only on success, so an HTTP error or a broken transfer leaves an
    // existing file as it was. If the rename fails, the temp path stays set and Release removes
    // the file.
    std::filesystem::rename(transfer.tempPath, request.downloadPath_, ec);
    if (ec) {
      request.result_ = WebRequestResult::DataProcessingError;
      request.error_ = Format("Cannot write file {0}: {1}", request.downloadPath_, ec.message());
    } else {
      transfer.tempPath.clear();
    }
  }

  transfer.Release(Multi(multi_));
  request.transfer_.reset();
  inFlight_.erase(&request);
  // Set before queueing, so the request already counts as done when its callback runs.
  request.done_ = true;
  QueueCallback(request);
}

void HttpClient::Poll() {
  // The flag stops a callback that calls Poll from re-entering curl and the lists below.
  if (polling_ || multi_ == nullptr) return;
  // Nothing to drive or hand out: an idle frame costs no transfer step.
  if (inFlight_.empty() && finishing_.empty() && callbacks_.empty()) return;
  polling_ = true;
  pollBudget_ = bodyBytesPerPoll_ == 0 ? std::numeric_limits<std::int64_t>::max()
                                       : static_cast<std::int64_t>(bodyBytesPerPoll_);
  std::vector<WebRequest*> paused;
  for (WebRequest* request : inFlight_) {
    if (request->transfer_->paused) paused.push_back(request);
  }
  for (WebRequest* request : paused) {
    // Hands the kept piece over at once, which may pause it again.
    request->transfer_->paused = false;
    // OnBody can run inside this call and set paused again. Clearing the flag after the call would
    // lose that second pause, and no later Poll would resume the transfer.
    curl_easy_pause(request->transfer_->easy, CURLPAUSE_CONT);
  }
  int running = 0;
  curl_multi_perform(Multi(multi_), &running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    WebRequest* request = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
    if (request == nullptr || inFlight_.count(request) == 0) continue;
    auto& transfer = *request->transfer_;
    if (transfer.sink && !transfer.sink->Finished()) {
      // Finished later, without blocking this frame on the helper thread.
      transfer.curlCode = message->data.result;
      transfer.sink->Close();
      finishing_.push_back(request);
    } else {
      Finish(*request, message->data.result);
    }
  }
  // The index advances only when nothing was erased, since erasing moves the next request into
  // slot i. Completion order is kept, and a sink that finishes quickly can be settled in this same
  // Poll.
  for (std::size_t i = 0; i < finishing_.size();) {
    WebRequest* request = finishing_[i];
    if (request->transfer_->sink->Finished()) {
      finishing_.erase(finishing_.begin() + static_cast<std::ptrdiff_t>(i));
      Finish(*request, request->transfer_->curlCode);
    } else {
      ++i;
    }
  }
  // Only the callbacks queued so far: one that sends a request failing at once
  // must not keep this loop going.
  for (std::size_t n = callbacks_.size(); n > 0 && !callbacks_.empty(); --n) {
    WebRequest* request = callbacks_.front();
    callbacks_.pop_front();
    request->client_ = nullptr;
    // Moved to a local, so the function stays alive while it runs even if it destroys the request
    // that held it.
    auto callback = std::move(request->completed_);
    request->completed_ = nullptr;
    // The callback may destroy the request; it is not touched afterwards.
    if (callback) callback(*request);
  }
  polling_ = false;
}

void HttpClient::Wait(int maxMilliseconds) {
  if (multi_ == nullptr || !callbacks_.empty() || maxMilliseconds <= 0) return;
  // A paused transfer needs Poll to refill the budget, not network activity, so blocking here
  // would only delay it.
  for (WebRequest* request : inFlight_) {
    if (request->transfer_->paused) return;
  }
  // A body sink that catches up wakes this (curl_multi_wakeup).
  curl_multi_poll(Multi(multi_), nullptr, 0, maxMilliseconds, nullptr);
}

}  // namespace Runtime
