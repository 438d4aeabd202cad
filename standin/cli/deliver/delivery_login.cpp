/*
 * Settles the login first and the password second, because the netrc is searched for a password
 * under that login. The password's text is not passed on: the result says only which source holds
 * it. A failure travels as the variant's string.
 */
#include "standin/cli/deliver/delivery_login.h"

#include "exporter/core/builtin_settings.h"
#include "standin/delivery/netrc.h"

namespace zrhost {

namespace {

// An empty login counts as none too, so that the next source gets its turn.
std::optional<std::string> givenLogin(const std::optional<std::string> &login) {
    if (!login || login->empty() || *login == exporter::DEFAULT_LOGIN) {
        return std::nullopt;
    }
    return login;
}

} // namespace

std::variant<DeliveryLogin, std::string> chooseDeliveryLogin(const LoginSources &sources) {
    std::optional<std::string> login = givenLogin(sources.loginOption);
    if (!login) {
        login = givenLogin(sources.profileLogin);
    }
    if (!login && sources.netrcText) {
        if (const auto entry = delivery::netrcEntryFor(*sources.netrcText, sources.host)) {
            login = givenLogin(entry->login);
        }
    }
    if (!login) {
        return "no login for " + sources.host + ": give --login NAME, or a login for " +
               sources.host + " in ~/.netrc";
    }
    if (sources.environmentPassword) {
        return DeliveryLogin{*login, true};
    }
    if (sources.netrcText) {
        // Asked again with the login, which may come from elsewhere: with --login ben and a netrc
        // that knows only anna, no password is found.
        const auto entry = delivery::netrcEntryFor(*sources.netrcText, sources.host, login);
        if (entry && entry->hasPassword) {
            return DeliveryLogin{*login, false};
        }
    }
    return "no password for " + *login + " at " + sources.host + ": put it in ~/.netrc (machine " +
           sources.host + " login " + *login + " password ...) or in " + DELIVERY_PASSWORD_VARIABLE;
}

} // namespace zrhost
