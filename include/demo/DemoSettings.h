#ifndef ZARVO_DEMOSETTINGS_H
#define ZARVO_DEMOSETTINGS_H

#include <zarvo/Data.h>

// The demo's settings: those of readWindowSettings, and the grid spacing "gridW" and "gridH"
// (positive), checked here as the demo reads them every frame.
zarvo::Settings readSettings(const zarvo::json& config);

#endif
