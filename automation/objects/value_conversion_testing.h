// For test programs that link the value conversion directly: lets each test start without the
// cached java.lang.Integer lookup. Not exported from Vanu.dll.
#pragma once

// Forgets the cached lookup; its class global reference is not deleted (it belongs to the
// environment the test used). Not for use while a member may box an index.
void ForgetIntegerBoxingForTesting() noexcept;
