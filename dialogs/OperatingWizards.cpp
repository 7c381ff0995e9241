/*
 * Provides the operating wizards' installer, which does nothing with the application.
 */
#include "dialogs/OperatingWizards.h"

void InstallOperatingWizards(CWKAV32App&) {}
