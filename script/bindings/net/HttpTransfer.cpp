// Script downloads over the host's HTTPS: the bindings' network part, linked where downloads run.
#include "host/net/Http.h"
#include "script/bindings/ScriptDownload.h"

namespace SVM {

namespace {

class HttpTransfer final : public ScriptTransfer {
public:
    explicit HttpTransfer(std::shared_ptr<host::HttpRequest> r) : m_request(std::move(r)) {}
    bool done() const override { return m_request->done(); }
    std::string error() const override { return m_request->error(); }
    const std::vector<uint8_t>& bytes() const override { return m_request->bytes(); }

private:
    std::shared_ptr<host::HttpRequest> m_request;
};

[[maybe_unused]] const bool g_installed =
    (setScriptNetwork([](const std::string& url) -> std::unique_ptr<ScriptTransfer> {
         return std::make_unique<HttpTransfer>(host::Http::get(url));
     }),
     true);

}  // namespace

}  // namespace SVM
