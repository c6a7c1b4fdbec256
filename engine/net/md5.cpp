/*
 * Hashes a byte range with one OpenSSL digest call and spells the result in lowercase hex.
 */
#include "engine/net/md5.h"

#include <openssl/evp.h>

namespace bp::net {

std::string md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(2 * n);
    for (unsigned int i = 0; i < n; ++i) {
        // High nibble first, so byte 0x3f becomes "3f".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

}  // namespace bp::net
