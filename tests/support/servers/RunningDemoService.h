#pragma once

// The demo service running in-process on 127.0.0.1, on a free port, in a temporary state
// directory, its certificate issued by TestCertificateAuthority::shared().
//   RunningDemoService service;
//   ScopedEnv trust("SSL_CERT_FILE", service.caFile());
//   ScopedEnv origin("TRELVO_SERVICE_URL", service.baseURL());   // "https://127.0.0.1:PORT"
//   service.setStatJSON(R"({"year_result": 1, ...})");
//   service.respond("/api/v1/stat", 500, R"({"error": "down"})");   // any status, body, type
//   ... run the client ...
//   EXPECT_EQ(service.requests()[0].header("Authorization"), "Basic ZGVtbzpxdWlsbGZlbg==");
// Without respond(), every path needs user "demo" and password "quillfen" and answers 401 with
// an HTML page otherwise; a responded path answers whatever the credentials. Requests are
// recorded before they are answered, and every response closes its connection, so the
// destructor never waits for a client's idle one.

#include "tests/support/TemporaryDirectory.h"
#include "tools/demo-service/DemoService.h"
#include "tools/demo-service/RecordedRequest.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace trelvo::test {

using demo::RecordedRequest;

class RunningDemoService {
public:
    RunningDemoService();
    ~RunningDemoService();
    RunningDemoService(const RunningDemoService&) = delete;
    RunningDemoService& operator=(const RunningDemoService&) = delete;

    int port() const { return service_->port(); }
    std::string baseURL() const { return service_->baseURL(); }
    // The shared test CA, which issued the service's certificate.
    std::string caFile() const;
    const std::filesystem::path& stateDirectory() const { return directory_.path(); }
    std::filesystem::path statFile() const { return service_->statFile(); }

    std::vector<RecordedRequest> requests() const;
    void clearRequests();

    // The stat file's whole text, served as is by /api/v1/stat (valid JSON or not).
    void setStatJSON(std::string_view text);
    // /api/v1/stat then answers 500 with a JSON error body.
    void removeStatFile() { std::filesystem::remove(statFile()); }
    void setLatestVersion(std::string version) { service_->setLatestVersion(std::move(version)); }

    void respond(const std::string& path, int status, std::string body,
                 std::string contentType = "application/json");
    void clearResponse(const std::string& path) { service_->clearCannedResponse(path); }

private:
    TemporaryDirectory directory_{"trelvo-demo-service"};
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
    std::unique_ptr<demo::DemoService> service_;
    std::thread serving_;
};

} // namespace trelvo::test
