/*
 * Answers the delivery sequence with fixed results and no network traffic. Because the login
 * returns 0, siteLogin fails there and runDelivery ends before a job file is written or an upload
 * queued.
 */
#include "exporter/delivery/transport.h"

namespace exporter {
namespace {

class FixedTransport final : public Transport {
public:
    std::int32_t netStartup() override { return 0; }
    std::int32_t netLocateSite(const std::string &, std::string &) override { return 0; }
    std::int32_t netLogin(const std::string &, const std::string &, const std::string &,
                          std::int32_t, std::string &) override {
        return 0;
    }
    std::int32_t netUploadFile(const std::string &, const std::string &) override { return 0; }
    void netShutdown() override {}
};

} // namespace

Transport &moduleTransport() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static FixedTransport transport;
    return transport;
}

} // namespace exporter
