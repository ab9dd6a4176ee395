// The "Select Device" dialog procedure. It edits a working copy of the catalogue's
// choice and writes it back only when OK is pressed after something changed.
#pragma once

#include "catalogue/records.h"
#include "platform/win/win.h"

// Control ids of dialog 144.
constexpr int IdcAdapterList = 1002;
constexpr int IdcDeviceList = 1000;
constexpr int IdcFullscreenModeList = 1003;
constexpr int IdcWindowedRadio = 1016;
constexpr int IdcFullscreenRadio = 1018;
constexpr int IdcMultiSampleList = 1005;

// Run with DialogBoxParamA and the GraphicsApp as the creation parameter. Ends with
// IDOK after writing a changed choice into the catalogue, else with IDCANCEL.
INT_PTR DeviceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
