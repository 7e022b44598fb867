"""Reads the built VST3 module's factory information as a host does (GetPluginFactory, then
IPluginFactory::getFactoryInfo) and checks its vendor, URL and e-mail against the maker the build
names in cmake/Plugin.cmake: its web site and its plain support address.

  vst3_factory.py PATH/Vardello.so
"""

import ctypes
import re
import sys
from pathlib import Path

PLUGIN_CMAKE = Path(__file__).resolve().parents[2] / "cmake" / "Plugin.cmake"


class PFactoryInfo(ctypes.Structure):
    # The VST3 SDK's layout: vendor, URL and e-mail as fixed 8-bit strings, then the flags.
    _fields_ = [("vendor", ctypes.c_char * 64), ("url", ctypes.c_char * 256), ("email", ctypes.c_char * 128),
                ("flags", ctypes.c_int32)]


def factory_info(module):
    lib = ctypes.CDLL(module)
    lib.GetPluginFactory.restype = ctypes.c_void_p
    factory = lib.GetPluginFactory()
    if not factory:
        sys.exit("vst3_factory: GetPluginFactory gave no factory")
    # IPluginFactory's slots: queryInterface, addRef, release, getFactoryInfo, ...
    slots = ctypes.cast(factory, ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p)))[0]
    get_info = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.POINTER(PFactoryInfo))(slots[3])
    release = ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p)(slots[2])
    info = PFactoryInfo()
    result = get_info(factory, ctypes.byref(info))
    release(factory)
    if result != 0:
        sys.exit(f"vst3_factory: getFactoryInfo answered {result}")
    return info.vendor.decode(), info.url.decode(), info.email.decode()


def declared():
    text = PLUGIN_CMAKE.read_text()
    value = lambda pattern: (re.search(pattern, text, re.M) or sys.exit(f"vst3_factory: no {pattern}")).group(1)
    return (value(r'^\s*COMPANY_NAME "(.*)"$'), value(r'^set\(VARDELLO_MAKER_SITE "(.*)"\)$'),
            value(r'^set\(VARDELLO_MAKER_EMAIL "(.*)"\)$'))


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    vendor, url, email = factory_info(argv[0])
    company, site, support = declared()
    problems = []
    if vendor != company:
        problems.append(f"vendor {vendor!r}, not {company!r}")
    if not re.fullmatch(r"https://" + re.escape(site) + r"/?", url):
        problems.append(f"URL {url!r}, not the web site of {site}")
    if email != support:
        problems.append(f"e-mail {email!r}, not {support!r}")
    for p in problems:
        print("vst3_factory:", p)
    if not problems:
        print(f"factory: {vendor}, {url}, {email}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
