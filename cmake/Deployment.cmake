# Values that belong to a deployment, compiled into one generated header.
# No secret has a built-in value.
set(KIVO_SERVICE_NAMESPACE "https://quenzor.example/kivo/" CACHE STRING "Back-end service namespace (absolute, ends in /)")
set(KIVO_DEFAULT_ENDPOINT "https://127.0.0.1:8443/service.asmx" CACHE STRING "Default back-end endpoint")
set(KIVO_DEMO_USER "demo" CACHE STRING "Demonstration sign-in user")
set(KIVO_DEMO_PASSWORD "" CACHE STRING "Demonstration sign-in password (no built-in value)")
set(KIVO_DEMO_COMPANY "x" CACHE STRING "Demonstration sign-in company code")
set(KIVO_ASSISTANT_HOST "assistant.quenzor.example" CACHE STRING "Assistant host (port 9000)")
set(KIVO_FEEDBACK_ENDPOINT "https://feedback.quenzor.example/service.asmx" CACHE STRING "Assistant feedback endpoint")
set(KIVO_MAKER_SITE "https://www.quenzor.example" CACHE STRING "Maker's web site")
set(KIVO_PRIVACY_SITE "https://www.quenzor.example/privacy" CACHE STRING "Privacy-policy site")
set(KIVO_PRIVACY_EMAIL "privacy@quenzor.example" CACHE STRING "Privacy contact e-mail")
set(KIVO_MAP_HOST "https://www.google.com" CACHE STRING "Map embed host")
set(KIVO_VIES_ENDPOINT "https://ec.europa.eu/taxation_customs/vies/services/checkVatService" CACHE STRING "VIES checkVat endpoint")
set(KIVO_CERTIFICATE_NUMBER "0000/AT" CACHE STRING "Tax authority certificate number of the program, printed on receipts")
set(KIVO_RECEIPT_BRAND_LINE "Quenzor Kivo" CACHE STRING "Last centred line of printed receipts")
set(KIVO_EXTRA_CA_FILE "" CACHE FILEPATH "Extra certificate authority (PEM) trusted by this build, e.g. a local back end")

configure_file(${CMAKE_CURRENT_LIST_DIR}/deployment.h.in ${CMAKE_BINARY_DIR}/generated/deployment.h @ONLY)
