// Who a delivery logs in as, and where its password comes from: never the command line and
// never the profile, whose built-in login and password stand for none.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace zrhost {

// The environment variable a delivery's password may come from, where no netrc holds it.
inline constexpr const char *DELIVERY_PASSWORD_VARIABLE = "ZRHOST_DELIVERY_PASSWORD";

struct LoginSources {
    std::string host;                       // the site's host, without its port
    std::optional<std::string> loginOption; // --login
    std::string profileLogin;               // the profile's, "no_login" when it names none
    bool environmentPassword = false;       // DELIVERY_PASSWORD_VARIABLE is set, not empty
    std::optional<std::string> netrcText;   // the user's netrc, when there is one
};

struct DeliveryLogin {
    std::string login;
    bool passwordFromEnvironment = false; // else the netrc holds it, and libcurl reads it
};

// --login, else the profile's login, else the netrc's for the host; the built-in "no_login"
// counts as none wherever it comes from. The password: the environment's, else the netrc
// entry's for the host and that login. Without either, why not, for the user.
std::variant<DeliveryLogin, std::string> chooseDeliveryLogin(const LoginSources &sources);

} // namespace zrhost
