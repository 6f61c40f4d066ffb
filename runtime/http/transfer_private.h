// The curl side of a request in flight. Private to runtime/http.
#pragma once

#include <curl/curl.h>
#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <string>

#include "runtime/http/body_sink.h"
#include "runtime/http/web_request.h"

namespace Runtime {

struct WebRequest::Transfer {
  CURLM* multi = nullptr;  // of the client that runs it, for waking its Wait
  // The client's body bytes left in this Poll; null for file:// (curl reads a file
  // in one go and loses what a pause held back).
  std::int64_t* pollBudget = nullptr;
  bool fileUrl = false;
  bool paused = false;  // by the budget, until the next Poll
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  bool inMulti = false;

  std::FILE* out = nullptr;  // download temporary, when downloading to a file
  std::string tempPath;
  std::FILE* in = nullptr;  // upload source, when uploading a file
  std::uint64_t uploadSize = 0;
  std::uint64_t readOffset = 0;  // into the request body, when uploading from memory

  bool storeFailed = false;  // a callback refused data; storeError says why
  std::string storeError;
  bool lengthChecked = false;
  EVP_MD_CTX* md5 = nullptr;  // digest of the body so far, when the request asked for it
  // Digests and writes a large body off the main thread; owns `md5` and `out` while set.
  std::unique_ptr<BodySink> sink;
  bool sinkInPlace = false;  // the sink reads the body kept in memory, not copies
  // curl's result, kept while the request waits for the sink to catch up.
  int curlCode = 0;
  std::string statusLine;  // of the last response header block
  char errorBuffer[CURL_ERROR_SIZE] = {};

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() { Release(nullptr); }

  // Stops the sink, takes the easy handle out of `multi` (when added), frees the curl and
  // digest state, closes the files and deletes the download temporary if it is still
  // there. Idempotent.
  void Release(CURLM* multi);

  // curl callbacks; `user` is the owning WebRequest.
  static size_t OnBody(char* data, size_t size, size_t count, void* user);
  static size_t OnHeader(char* data, size_t size, size_t count, void* user);
  static size_t OnRead(char* buffer, size_t size, size_t count, void* user);
  static int OnSeek(void* user, curl_off_t offset, int origin);

  // The store error for a failure the sink reported.
  static std::string SinkError(const WebRequest& request, int error);
};

}  // namespace Runtime
