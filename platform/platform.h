// The platform layer: the calls the system is written against.
#pragma once

#include "gdi.h"
#include "kernel.h"
#include "shell_exec.h"
#include "user.h"
#include "dialogs.h"
