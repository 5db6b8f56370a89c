#pragma once
// A certificate and its key, made for these tests alone and valid for a
// century, for the test servers' TLS listeners.
inline constexpr char kTlsTestPem[] = R"(-----BEGIN CERTIFICATE-----
MIIBfjCCASWgAwIBAgIUQ6Kl62FDEdmE/RzTTOVN7oX2P6owCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIwOTIwNTEzMloYDzIxMjYxMTE1
MjA1MTMyWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQCcoWzXeLt/7bfUXoDf1ZzBKCzcOTzfsKLvJy/qeWszeH0wDh9Hceo
FWCeUoiJSNxYZIVWkpScQ2cZ1FkQ6PbGo1MwUTAdBgNVHQ4EFgQUg6k3XdcIbf79
Y51rsr+g+utF49QwHwYDVR0jBBgwFoAUg6k3XdcIbf79Y51rsr+g+utF49QwDwYD
VR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNHADBEAiBfwTrPSIXcRi1ZJhHZuFdC
b4Lmzn59SqTUuVDCy5IfpgIgVoxvI2tYnjHvv+XxHxnsz1CMwDHnvjHt/qgPTxcM
2MQ=
-----END CERTIFICATE-----
-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg0bWuc8C+jWAGWlHk
3ijiDzK0e8iuS+v3KRNijzf4TxKhRANCAAQCcoWzXeLt/7bfUXoDf1ZzBKCzcOTz
fsKLvJy/qeWszeH0wDh9HceoFWCeUoiJSNxYZIVWkpScQ2cZ1FkQ6PbG
-----END PRIVATE KEY-----
)";
