/*
 * Keeps one process-wide set of ad identifiers, built on first use, with their check and link
 * format. storeLinkOf escapes nothing, so it needs an id that validAdIdentifier accepts.
 */
#include "monetisation/ad_settings.h"

namespace bp {

AdSettings& adSettings() {
    static AdSettings settings;
    return settings;
}

bool validAdIdentifier(std::string_view id) {
    if (id.empty() || id.size() > 100) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string storeLinkOf(std::string_view storeId) { return "market://details?id=" + std::string(storeId); }

}  // namespace bp
