/*
 * Keeps the server address and the default model in function-local statics guarded by one mutex,
 * so every read and write happens under that lock. The getters return copies.
 */
#include "MdiClientSettings.h"

#include <cstdio>
#include <mutex>

namespace simgate {
namespace {

constexpr std::size_t kAddressLength = 16;

std::mutex& settingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& addressStorage()
{
    static std::string address = "256.256.256.256";
    return address;
}

int& defaultModelStorage()
{
    static int model = -1;
    return model;
}

} // namespace

std::string MdiClientSettings::serverAddress()
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    return addressStorage();
}

void MdiClientSettings::setServerAddress(const std::string& address)
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    // substr keeps the first 16 characters of a longer text, so a 20-character text loses its last
    // 4; a shorter text is kept whole.
    addressStorage() = address.substr(0, kAddressLength);
}

int MdiClientSettings::defaultModel()
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    return defaultModelStorage();
}

void MdiClientSettings::setDefaultModel(int model)
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    defaultModelStorage() = model;
}

int MdiClientSettings::effectiveModel(int model)
{
    // defaultModel takes the lock itself, so effectiveModel must not be called while the lock is
    // held, because std::mutex is not recursive.
    return model < 0 ? defaultModel() : model;
}

std::string MdiClientSettings::modelPrefix(int model)
{
    char text[32];
    // %03d only pads to three digits; wider numbers and negatives print whole, so -1 gives
    // "MOD-01" and 1234 gives "MOD1234".
    std::snprintf(text, sizeof text, "MOD%03d", model);
    return text;
}

} // namespace simgate
