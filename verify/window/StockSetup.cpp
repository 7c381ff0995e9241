/*
 * Defines two calls that take the application and leave it unchanged.
 */
#include "verify/window/StockSetup.h"

void SetupStockAndVise(CWKAV32App&) {}
void RunVerifierSetup(CWKAV32App&) {}
