# A second build of the same sources under AddressSanitizer and UndefinedBehaviorSanitizer, for the
# tests that need no window. The flags go on every target, the framework's modules included, so a
# fault reached through the framework is seen too.
option(VARDELLO_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(VARDELLO_SANITIZE)
    # GCC's "undefined" leaves out float-to-integer conversions that overflow; numbers read from
    # outside text are exactly where those would happen, so the check is named on its own.
    set(VARDELLO_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer -g1)
    add_compile_options(${VARDELLO_SANITIZER_FLAGS})
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
