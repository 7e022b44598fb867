#pragma once

// Where the maker's services live: one place for the addresses the installer, the LARGE-model
// download, the update check and the screen's texts name. The web site and the support address
// are the build's (cmake/Plugin.cmake), which hands the same values to the plug-in formats'
// vendor fields, so a host shows what the plug-in's own texts say.
#if ! defined(VARDELLO_MAKER_SITE) || ! defined(VARDELLO_MAKER_WEBSITE) || ! defined(VARDELLO_MAKER_EMAIL)
    #error "The maker's site, web site and support address come from the build (cmake/Plugin.cmake)"
#endif

namespace vd::maker
{
inline constexpr const char* site = VARDELLO_MAKER_SITE;  // the name, as the screen's texts show it
inline constexpr const char* webSite = VARDELLO_MAKER_WEBSITE;  // ends in "/"
inline constexpr const char* downloadHost = "downloads.zamp.audio";
inline constexpr const char* supportEmail = VARDELLO_MAKER_EMAIL;

inline constexpr const char* productPage = VARDELLO_MAKER_WEBSITE "plugins/vardello/";
inline constexpr const char* versionFeed = "https://downloads.zamp.audio/versions.json";
inline constexpr const char* mediumModels = "https://downloads.zamp.audio/vardello/models/v1";
inline constexpr const char* largeModel = "https://downloads.zamp.audio/vardello/models/large/v1";
} // namespace vd::maker
