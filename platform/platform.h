// The platform layer: the calls the system is written against.
#pragma once

#include "clipboard.h"
#include "dialogs.h"
#include "gdi.h"
#include "kernel.h"
#include "messages.h"
#include "shell.h"
#include "shell_exec.h"
#include "user.h"
