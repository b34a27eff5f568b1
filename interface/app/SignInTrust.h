#pragma once

class wxWebView;

// Lets the sign-in window's web view open pages of loopback test peers whose server
// certificate chains to the test-only certificate authority of the cloud requests
// (cloud::SetTestTrustedCertificates). A certificate is allowed for its host only after
// it has been verified against that authority for that host; without the test setting
// nothing changes and a certificate the system does not trust fails the page as always.
void TrustTestAuthorityIn(wxWebView* view);

class wxTopLevelWindow;

// While another window runs a modal loop (the account manager), the toolkit lets no other
// window take input. The sign-in window, shown then without a loop of its own, takes the
// input over while `on` (and gives it back), so the user can answer the consent page.
void TakeInputWhileShown(wxTopLevelWindow* window, bool on);
