#pragma once
// The model-server client's process-wide settings: the server address and the default model.
// Shared by every MDI_ call of every thread; a change affects the requests that start after it.

#include <string>

namespace simgate {

class MdiClientSettings {
public:
    // The address holds at most 16 characters; a longer text is cut. Initially
    // "256.256.256.256", which is no valid address, so requests fail until one is set.
    static std::string serverAddress();
    static void setServerAddress(const std::string& address);

    static int defaultModel();
    static void setDefaultModel(int model);

    // The model a request addresses: the given one, or the default model when it is negative.
    static int effectiveModel(int model);
    // "MOD%03d" of the number: MOD007, MOD1234.
    static std::string modelPrefix(int model);
};

} // namespace simgate
