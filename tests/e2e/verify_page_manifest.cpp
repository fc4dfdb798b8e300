// The Install Manifest of the verification-mode test installer: the product's,
// with both verification texts naming a page the tests write into the prefix.
// This object defines every symbol of the manifest's own object and is linked
// ahead of kelvor_core, so the library's product manifest is never pulled in.
#define KELVOR_TEST_VERIFY_PAGE "file:///C:/kelvor-verify/page.html"
#include "manifest/install_manifest.cpp"
