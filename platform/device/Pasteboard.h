#pragma once
// The general pasteboard: one string, kept in process. A window backend may attach the
// system clipboard; every string set is recorded so tests can see what was copied.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace device {

class Pasteboard {
public:
    static Pasteboard& general();

    // Nothing when the pasteboard holds no string.
    std::optional<std::string> string() const;
    void setString(const std::string& text);

    // A system clipboard behind the pasteboard (the window backend's), or none.
    struct Backend {
        std::function<std::optional<std::string>()> get;
        std::function<void(const std::string&)> set;
    };
    void setBackend(Backend backend);

    // Every string set since the last reset, oldest first.
    std::vector<std::string> recorded() const;
    void reset();

private:
    mutable std::mutex mutex_;
    std::optional<std::string> text_;
    std::vector<std::string> recorded_;
    Backend backend_;
};

}  // namespace device
