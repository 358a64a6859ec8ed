#pragma once
// Where the single-instance lock and the wake-up socket live: a folder only
// this user can write to, so no other local user can block or disarm the rule.
// First the user's runtime folder ($XDG_RUNTIME_DIR, when it is the user's own
// with mode 0700), else the per-user data folder (created with mode 0700 when
// missing). Never a folder shared with other users such as /tmp.
#include <string>
#include <sys/types.h>

#include "platform/app_dir.h"

// A socket path must fit sockaddr_un::sun_path (108 bytes with its NUL).
inline constexpr std::size_t kMaxSocketPathBytes = 107;

// Empty when `folder` can hold the lock and the socket `name`.sock of user
// `uid`, else why not (for the person at the screen). `exact0700` asks for mode
// 0700; otherwise only write access for group and others is refused.
std::string InstanceFolderProblem(const std::string& folder, const std::string& name, uid_t uid,
                                  bool exact0700);

// The folder (ending in '/') for `name`, or empty with `why` saying why no
// folder was sound.
std::string ChooseInstanceFolder(const CAppDir::EnvLookup& env, uid_t uid, const std::string& name,
                                 std::string& why);
