// The whole Windows-like layer: types, user interface, drawing and kernel services.
#pragma once

#include "platform/win/types.h"
#include "platform/win/user.h"
#include "platform/win/gdi.h"
#include "platform/win/kernel.h"
