/*
 * Carries a request from set-up to its hand-over, and takes it back on abort or disposal. The
 * setters store fields only while the request is unsent; Send then opens the upload file, the
 * download temporary and the digest inside a new Transfer, and passes the request to the client
 * last. A failure on the way drops the Transfer, marks the request done and queues its callback.
 * Abort, Dispose and the destructor first make the client forget the request, then free the
 * Transfer. A deferred download stays in its temporary until CommitDownload renames it or
 * DropPendingDownload deletes it.
 */
#include "runtime/http/web_request.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "runtime/http/http_client.h"
#include "runtime/http/transfer_private.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace Runtime {

namespace {

constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

bool IsFileUrl(std::string_view url) {
  if (url.size() < 5) return false;
  for (std::size_t i = 0; i < 5; ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "file:"[i]) return false;
  }
  return true;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// Appends `text` with every byte but letters, digits and those in `keep` as
// "%XX" (a blank as "+" when `blankAsPlus`).
void AppendEscaped(std::string& out, std::string_view text, std::string_view keep, bool blankAsPlus) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Worst case, where each byte becomes three: 4 bytes of text reserve room for 12 more.
  out.reserve(out.size() + text.size() * 3);
  // Unsigned, because a plain char may be negative for bytes above 0x7F and would then index
  // outside kHex.
  for (unsigned char c : text) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || (c != 0 && keep.find(static_cast<char>(c)) != std::string_view::npos)) {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ' && blankAsPlus) {
      out.push_back('+');
    } else {
      out.push_back('%');
      // High half first: byte 0xC3 gives kHex[12] and kHex[3], hence "%C3".
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
}

}  // namespace

const char* WebRequestResultName(WebRequestResult result) {
  switch (result) {
    case WebRequestResult::InProgress: return "InProgress";
    case WebRequestResult::Success: return "Success";
    case WebRequestResult::ConnectionError: return "ConnectionError";
    case WebRequestResult::ProtocolError: return "ProtocolError";
    case WebRequestResult::DataProcessingError: return "DataProcessingError";
  }
  return "Unknown";
}

std::string FormUrlEncode(std::string_view text) {
  std::string out;
  // A literal plus is not in the kept set, so it stays distinct from a blank: "a b+c" becomes
  // "a+b%2Bc".
  AppendEscaped(out, text, "*-._", true);
  return out;
}

std::string FileUrl(std::string_view path) {
  std::string url = "file://";
  AppendEscaped(url, path, "-._~/", false);
  return url;
}

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::make_unique<WebRequest>(HttpMethod::Get, std::move(url));
}

std::unique_ptr<WebRequest> WebRequest::PostForm(std::string url, std::string_view text) {
  auto request = std::make_unique<WebRequest>(HttpMethod::Post, std::move(url));
  request->SetBody(FormUrlEncode(text), kFormContentType);
  return request;
}

std::unique_ptr<WebRequest> WebRequest::Post(std::string url, std::string bytes, std::string contentType) {
  auto request = std::make_unique<WebRequest>(HttpMethod::Post, std::move(url));
  request->SetBody(std::move(bytes), std::move(contentType));
  return request;
}

std::unique_ptr<WebRequest> WebRequest::Put(std::string url, std::string bytes) {
  auto request = std::make_unique<WebRequest>(HttpMethod::Put, std::move(url));
  request->SetBody(std::move(bytes), {});
  return request;
}

std::unique_ptr<WebRequest> WebRequest::PutFile(std::string url, std::string path) {
  auto request = std::make_unique<WebRequest>(HttpMethod::Put, std::move(url));
  request->SetUploadFile(std::move(path));
  return request;
}

WebRequest::WebRequest(HttpMethod method, std::string url) : method_(method), url_(std::move(url)) {}

WebRequest::~WebRequest() {
  // The client must let go first: ~Transfer calls Release without a multi handle, so it cannot
  // take the easy handle out of one itself.
  if (client_ != nullptr) client_->Forget(*this);
  transfer_.reset();
  DropPendingDownload();
}

void WebRequest::DropPendingDownload() {
  if (pendingDownload_.empty()) return;
  // The error is dropped on purpose of cleanup: a temporary that is already gone needs no report.
  // Clearing the path makes a second call, as from Dispose and then the destructor, do nothing.
  std::error_code ec;
  std::filesystem::remove(pendingDownload_, ec);
  pendingDownload_.clear();
}

// Guards the setters. Abort sets sent_ too, so a request aborted or disposed before it was sent
// also refuses further set-up.
bool WebRequest::CheckNotSent(const char* what) const {
  if (!sent_) return true;
  Debug::LogFormat(LogType::Error, "WebRequest.{0} after Send is ignored: {1}", what, url_);
  return false;
}

void WebRequest::SetTimeout(int seconds) {
  if (CheckNotSent("SetTimeout")) timeoutSeconds_ = seconds < 0 ? 0 : seconds;
}

void WebRequest::SetBody(std::string bytes, std::string contentType) {
  if (!CheckNotSent("SetBody")) return;
  requestBody_ = std::move(bytes);
  contentType_ = std::move(contentType);
  // Body and upload file exclude each other, and the later call wins. SetUploadFile leaves
  // contentType_ as it was.
  uploadPath_.clear();
}

void WebRequest::SetUploadFile(std::string path) {
  if (!CheckNotSent("SetUploadFile")) return;
  uploadPath_ = std::move(path);
  requestBody_.clear();
}

void WebRequest::SetDownloadFile(std::string path) {
  if (CheckNotSent("SetDownloadFile")) downloadPath_ = std::move(path);
}

void WebRequest::DeferDownloadCommit() {
  if (CheckNotSent("DeferDownloadCommit")) deferCommit_ = true;
}

void WebRequest::KeepBodyInMemory() {
  if (CheckNotSent("KeepBodyInMemory")) keepBody_ = true;
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
  if (!CheckNotSent("SetRequestHeader")) return;
  // A line break would let the caller's text write further headers or a body.
  if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos) {
    Debug::LogFormat(LogType::Error, "WebRequest.SetRequestHeader refused an invalid header: {0}", url_);
    return;
  }
  headers_.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetMaxResponseBytes(std::uint64_t bytes) {
  if (CheckNotSent("SetMaxResponseBytes")) maxResponseBytes_ = bytes;
}

void WebRequest::EnableMd5() {
  if (CheckNotSent("EnableMd5")) md5Enabled_ = true;
}

void WebRequest::SetCompleted(CompletedCallback callback) {
  if (CheckNotSent("SetCompleted")) completed_ = std::move(callback);
}

bool WebRequest::Send() {
  return Send(HttpClient::Main());
}

bool WebRequest::Send(HttpClient& client) {
  if (sent_) {
    Debug::LogFormat(LogType::Error, "WebRequest.Send called twice: {0}", url_);
    return false;
  }
  // Set before anything can fail, so a failed send cannot be repeated on the same object.
  sent_ = true;
  transfer_ = std::make_unique<Transfer>();
  transfer_->fileUrl = IsFileUrl(url_);

  // The message is built before this runs, so the cleanup cannot disturb the errno it was made
  // from. Resetting the transfer closes its files and deletes the temporary. The callback is only
  // queued, so the caller gets false back before its handler can run.
  auto fail = [&](WebRequestResult result, std::string error) {
    transfer_.reset();
    done_ = true;
    result_ = result;
    error_ = std::move(error);
    client.QueueCallback(*this);
    return false;
  };

  // Writing or uploading through file:// would touch local files on behalf of a URL.
  if (IsFileUrl(url_) && (method_ != HttpMethod::Get || !uploadPath_.empty())) {
    return fail(WebRequestResult::ConnectionError, "Only GET is supported for file URLs");
  }

  // A GET does not open the upload file. It takes the other branch, where the size is 0 because
  // SetUploadFile emptied requestBody_.
  if (!uploadPath_.empty() && method_ != HttpMethod::Get) {
    std::error_code ec;
    auto size = std::filesystem::file_size(uploadPath_, ec);
    // Opened only when the size was read, so a set ec explains the failure below and errno is used
    // otherwise.
    if (!ec) transfer_->in = std::fopen(uploadPath_.c_str(), "rb");
    if (ec || transfer_->in == nullptr) {
      return fail(WebRequestResult::DataProcessingError,
                  Format("Cannot read file {0}: {1}", uploadPath_, ec ? ec.message() : std::strerror(errno)));
    }
    transfer_->uploadSize = size;
  } else {
    transfer_->uploadSize = requestBody_.size();
  }

  if (!downloadPath_.empty()) {
    std::filesystem::path target(downloadPath_);
    std::error_code ec;
    // ec stays clear when the folder already exists and when the path has no parent, as with
    // "a.bin", so one test covers these cases.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) {
      return fail(WebRequestResult::DataProcessingError,
                  Format("Cannot create folder for {0}: {1}", downloadPath_, ec.message()));
    }
    // Beside the target, so that the final rename stays on one file system.
    transfer_->tempPath = TemporaryPathFor(downloadPath_).string();
    transfer_->out = std::fopen(transfer_->tempPath.c_str(), "wb");
    if (transfer_->out == nullptr) {
      // Saved at once, since later calls may overwrite errno before the message is built.
      int error = errno;
      // Nothing was opened here, so the transfer must not delete a file under this name when it is
      // released.
      transfer_->tempPath.clear();
      return fail(WebRequestResult::DataProcessingError,
                  Format("Cannot write file {0}: {1}", downloadPath_, std::strerror(error)));
    }
  }

  if (md5Enabled_) {
    transfer_->md5 = EVP_MD_CTX_new();
    // If only the initialisation fails, the context is already stored in the transfer and is freed
    // with it.
    if (transfer_->md5 == nullptr || EVP_DigestInit_ex(transfer_->md5, EVP_md5(), nullptr) != 1) {
      return fail(WebRequestResult::DataProcessingError, "Cannot start the MD5 digest");
    }
  }

  // Comes last because the files, sizes and digest have to be ready before the client takes the
  // request.
  if (!client.Start(*this)) return fail(WebRequestResult::ConnectionError, "Cannot start request");
  return true;
}

void WebRequest::Abort() {
  if (done_) {
    // Finished but not yet reported: the caller has taken over, so no callback.
    if (client_ != nullptr) client_->Forget(*this);
    return;
  }
  // Same order as in the destructor: out of the client, then the transfer. body_ and downloaded_
  // are left alone, so what has arrived stays readable.
  if (client_ != nullptr) client_->Forget(*this);
  transfer_.reset();
  // Also covers a request that was never sent: a later Send is refused and queues no callback.
  sent_ = true;
  done_ = true;
  result_ = WebRequestResult::ConnectionError;
  error_ = "Request aborted";
}

void WebRequest::Dispose() {
  Abort();
  completed_ = nullptr;
  // Swapping with an empty string gives the memory back, whereas clear() may keep the capacity.
  std::string().swap(body_);
  std::string().swap(requestBody_);
  DropPendingDownload();
}

bool WebRequest::CommitDownload() {
  if (pendingDownload_.empty()) {
    Debug::LogFormat(LogType::Error, "WebRequest.CommitDownload without a kept download: {0}", url_);
    return false;
  }
  std::error_code ec;
  // The temporary lies beside the target, so this is a rename within one folder and not a copy.
  std::filesystem::rename(pendingDownload_, downloadPath_, ec);
  if (ec) {
    Debug::LogFormat(LogType::Error, "WebRequest.CommitDownload cannot write file {0}: {1}", downloadPath_,
                     ec.message());
    // A failed commit cannot be retried: the temporary goes, and the next call finds nothing kept.
    DropPendingDownload();
    return false;
  }
  // Forgotten but not deleted, since the file now is the target; Dispose and the destructor then
  // have nothing to remove.
  pendingDownload_.clear();
  return true;
}

}  // namespace Runtime
