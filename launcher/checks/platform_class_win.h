// The platform class of the running Windows (see ClassifyPlatform for the classes).
#pragma once

// Asks the system afresh on every call; 3 when the version query fails.
int GetPlatformClass();
