/*
 * Builds names from a prefix, a random stem and a suffix, and lets the caller's claim decide
 * whether each is free. Nothing looks for the name beforehand: exclusive creation inside claim is
 * what keeps two processes from taking the same one.
 */
#include "platform/unique_names.h"

#include <cerrno>
#include <random>

namespace platform::detail {
namespace {

constexpr std::string_view STEM_CHARACTERS = "0123456789abcdefghijklmnopqrstuvwxyz";

// Attempts before giving up on a folder where every candidate name is taken.
constexpr int CLAIM_ATTEMPTS = 1000;

std::string uniqueStem() {
    // One generator per thread, so no lock is needed.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, STEM_CHARACTERS.size() - 1);
    std::string stem;
    for (std::size_t i = 0; i < UNIQUE_STEM_LENGTH; ++i)
        stem += STEM_CHARACTERS[pick(generator)];
    return stem;
}

} // namespace

bool isUniqueStemCharacter(char c) { return STEM_CHARACTERS.find(c) != std::string_view::npos; }

std::error_code claimUniqueName(std::string_view namePrefix, std::string_view suffix,
                                const std::function<std::error_code(const std::string &)> &claim,
                                std::string &claimed) {
    // Starting as "taken" lets the loop begin; it is also the result when all 1000 attempts
    // collide.
    std::error_code error = std::make_error_code(std::errc::file_exists);
    for (int attempt = 0; attempt < CLAIM_ATTEMPTS && error == std::errc::file_exists; ++attempt) {
        std::string name(namePrefix);
        name += uniqueStem();
        name += suffix;
        error = claim(name);
        if (!error)
            claimed = std::move(name);
    }
    return error;
}

} // namespace platform::detail
