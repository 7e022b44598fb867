#pragma once

// Where the maker's services live: one place for the addresses the installer, the LARGE-model
// download, the update check and the screen's texts name.
namespace vd::maker
{
inline constexpr const char* site = "zamp.audio";
inline constexpr const char* downloadHost = "downloads.zamp.audio";
inline constexpr const char* supportEmail = "support@zamp.audio";

inline constexpr const char* productPage = "https://zamp.audio/plugins/vardello/";
inline constexpr const char* versionFeed = "https://downloads.zamp.audio/versions.json";
inline constexpr const char* mediumModels = "https://downloads.zamp.audio/vardello/models/v1";
inline constexpr const char* largeModel = "https://downloads.zamp.audio/vardello/models/large/v1";
} // namespace vd::maker
