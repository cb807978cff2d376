/*
 * Turns a URL into a LineStream by feeding libcurl's transfer to the line reader as a ByteSource,
 * in builds where NORVELIO_HAVE_CURL is defined. openUrl() sets libcurl up and hands a UrlBytes to
 * lsOpenSource(); each read() then drives the transfer until some bytes, the end or a failure
 * turns up. The write callback and read() share the target_, room_ and written_ fields during one
 * curl_multi_perform(), and held_ carries the overflow to later reads. A failure is kept as text
 * in failure_, and read() returns 0 for it as for a normal end, so the two are told apart through
 * failure(). Without libcurl, urlReads() is false and openUrl() gives null.
 */
#include "url_input.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "io/bytesource.h"
#include "io/linesource.h"

#ifdef NORVELIO_HAVE_CURL
#include <curl/curl.h>
#endif

namespace norvelio {

#ifdef NORVELIO_HAVE_CURL

namespace {

// A URL's body as it comes, through a libcurl multi handle driven from the
// reading thread: nothing is fetched but what the line finder asks for (a
// body without end costs one block of memory), and a read never waits on
// the network for longer than kWaitMilliseconds before the thread's
// checkpoint runs (an interrupt, the time limit, or the read-ahead worker's
// owner going away), so a server that stalls holds nobody.  The handles go
// with the source, on every road.
class UrlBytes final : public ByteSource {
 public:
  UrlBytes(const char *url, long timeoutSeconds) : url_(url) {
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    // Returning here leaves failure_ set, so read() gives 0 before it touches a null handle.
    if (easy_ == nullptr || multi_ == nullptr) {
      failWith("cannot start a transfer");
      return;
    }
    curl_easy_setopt(easy_, CURLOPT_URL, url);
    // libcurl keeps the addresses of error_ and, below, of this object, so the object must stay
    // where it is while the handle lives; hence the deleted copies.
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_);
    // A status of 400 or more ends the transfer with an error; otherwise the server's error page
    // would be read as data.
    curl_easy_setopt(easy_, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Keeps libcurl from using signals, which belong to the whole R process.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, "norvelIO");
    // A server that sends nothing for the R option `timeout`'s seconds
    // has given up; one that is merely slow has not.
    if (timeoutSeconds > 0) {
      curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, timeoutSeconds);
      curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, timeoutSeconds);
    }
    timeout_ = timeoutSeconds;
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &UrlBytes::onData);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) failWith("cannot start a transfer");
    else added_ = true;
  }

  ~UrlBytes() override {
    // The easy handle leaves the multi handle before either is cleaned up, the order libcurl asks
    // for.
    if (added_) curl_multi_remove_handle(multi_, easy_);
    if (easy_ != nullptr) curl_easy_cleanup(easy_);
    if (multi_ != nullptr) curl_multi_cleanup(multi_);
  }
  UrlBytes(const UrlBytes &) = delete;
  UrlBytes &operator=(const UrlBytes &) = delete;

  size_t read(char *buffer, size_t capacity) override {
    auto lastCheck = std::chrono::steady_clock::now();
    for (;;) {
      // Overflow goes out before the end or a failure is reported, so bytes that arrived ahead of
      // a broken connection still reach the caller.
      if (held_.size() > heldAt_) return handOut(buffer, capacity);
      if (failure_[0] != '\0' || done_) return 0;
      // The transfer writes straight into the caller's buffer; what does
      // not fit waits in held_.
      target_ = buffer;
      room_ = capacity;
      written_ = 0;
      int running = 0;
      CURLMcode status = curl_multi_perform(multi_, &running);
      size_t got = written_;
      // The buffer is the caller's for this call alone; clearing the pointer sends anything
      // libcurl might deliver later to held_.
      target_ = nullptr;
      if (status != CURLM_OK) failWith(curl_multi_strerror(status));
      else if (running == 0) finish();
      // Bytes that came along with the end or a failure are returned first; the next call finds
      // the flag and returns 0.
      if (got > 0) {
        consumed_ += got;
        return got;
      }
      if (failure_[0] != '\0' || done_) continue;
      int ready = 0;
      curl_multi_wait(multi_, nullptr, 0, kWaitMilliseconds, &ready);
      auto now = std::chrono::steady_clock::now();
      // lastCheck moves on when the checkpoint runs, so short waits add up: three waits of 20 ms
      // reach it at 60 ms.
      if (now - lastCheck >= std::chrono::milliseconds(kWaitMilliseconds)) {
        lastCheck = now;
        readCheckpoint();
      }
    }
  }
  const char *failure() const override { return failure_[0] != '\0' ? failure_ : nullptr; }
  unsigned long long consumed() const override { return consumed_; }

 private:
  static constexpr long kMaxRedirects = 20;
  static constexpr int kWaitMilliseconds = 50;

  // May run several times in one perform. With room_ 100, written_ 60 and 70 new bytes, 40 go to
  // the buffer and 30 to held_.
  static size_t onData(char *data, size_t size, size_t count, void *self) {
    UrlBytes *u = static_cast<UrlBytes *>(self);
    size_t n = size * count;
    size_t direct = 0;
    if (u->target_ != nullptr) {
      direct = n < u->room_ - u->written_ ? n : u->room_ - u->written_;
      memcpy(u->target_ + u->written_, data, direct);
      u->written_ += direct;
    }
    if (direct < n) {
      // All earlier overflow has been handed out, so its storage is reused instead of growing with
      // the body.
      if (u->heldAt_ == u->held_.size()) {
        u->held_.clear();
        u->heldAt_ = 0;
      }
      u->held_.append(data + direct, n - direct);
    }
    // Any other count would make libcurl abort the transfer with a write error.
    return n;
  }

  size_t handOut(char *buffer, size_t capacity) {
    size_t n = held_.size() - heldAt_;
    if (n > capacity) n = capacity;
    memcpy(buffer, held_.data() + heldAt_, n);
    heldAt_ += n;
    // Overflow is counted when handed out, not when it arrives, so consumed() covers what the
    // caller has received.
    consumed_ += n;
    return n;
  }

  // The transfer has ended: its outcome, in the user's words.
  void finish() {
    int left = 0;
    // One easy handle was added, so the first DONE message settles the outcome; no message at all
    // counts as a normal end.
    while (CURLMsg *message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURLcode result = message->data.result;
      if (result == CURLE_OK) {
        done_ = true;
        return;
      }
      describe(result);
      return;
    }
    done_ = true;
  }

  void describe(CURLcode result) {
    long code = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
    char why[512];
    switch (result) {
      case CURLE_HTTP_RETURNED_ERROR:
        if (code == 404 || code == 410)
          snprintf(why, sizeof why, "not found (HTTP status %ld)", code);
        else if (code >= 500)
          snprintf(why, sizeof why, "server error (HTTP status %ld)", code);
        else
          snprintf(why, sizeof why, "refused by the server (HTTP status %ld)", code);
        break;
      case CURLE_TOO_MANY_REDIRECTS:
        snprintf(why, sizeof why, "more than %ld redirects: a redirect loop", kMaxRedirects);
        break;
      case CURLE_PARTIAL_FILE:
      case CURLE_RECV_ERROR: {
        // size stays -1 when the server announced no length, which selects the message without a
        // total.
        curl_off_t got = 0, size = -1;
        curl_easy_getinfo(easy_, CURLINFO_SIZE_DOWNLOAD_T, &got);
        curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
        if (size >= 0)
          snprintf(why, sizeof why, "cut short: the transfer ended after %lld of %lld bytes",
                   static_cast<long long>(got), static_cast<long long>(size));
        else
          snprintf(why, sizeof why, "cut short: the transfer ended after %lld bytes (%s)",
                   static_cast<long long>(got), detail(result));
        break;
      }
      case CURLE_OPERATION_TIMEDOUT:
        snprintf(why, sizeof why, "timed out: nothing came for %ld seconds (the option 'timeout')", timeout_);
        break;
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_RESOLVE_PROXY:
      case CURLE_COULDNT_CONNECT:
        snprintf(why, sizeof why, "cannot connect: %s", detail(result));
        break;
      default:
        snprintf(why, sizeof why, "%s", detail(result));
    }
    failWith(why);
  }

  const char *detail(CURLcode result) const {
    // error_ holds libcurl's specific text if it wrote one; the generic text for the code stands
    // in otherwise.
    return error_[0] != '\0' ? error_ : curl_easy_strerror(result);
  }

  void failWith(const char *why) {
    // The fixed prefix makes failure_ non-empty whatever the reason, and that is the mark read()
    // and failure() test.
    snprintf(failure_, sizeof failure_, "cannot read URL '%s': %s", url_.c_str(), why);
  }

  std::string url_;
  CURL *easy_ = nullptr;
  CURLM *multi_ = nullptr;
  bool added_ = false;
  bool done_ = false;
  long timeout_ = 0;
  char *target_ = nullptr;
  size_t room_ = 0;
  size_t written_ = 0;
  std::string held_;
  size_t heldAt_ = 0;
  unsigned long long consumed_ = 0;
  char error_[CURL_ERROR_SIZE] = "";
  char failure_[1024] = "";
};

}  // namespace

bool urlReads() { return true; }

LineStream *openUrl(const char *url, long timeoutSeconds) {
  static bool started = false;
  if (!started) {
    // Global setup has to come before the first curl_easy_init(), which the UrlBytes constructor
    // calls.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    started = true;
  }
  return lsOpenSource(std::unique_ptr<ByteSource>(new UrlBytes(url, timeoutSeconds)), url);
}

#else

bool urlReads() { return false; }

LineStream *openUrl(const char *, long) { return nullptr; }

#endif

}  // namespace norvelio

extern "C" SEXP c_url_reads() { return Rf_ScalarLogical(norvelio::urlReads() ? TRUE : FALSE); }
