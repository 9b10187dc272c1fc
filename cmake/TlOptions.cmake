# Compiler settings every target of ours links.
add_library(tl_options INTERFACE)
target_compile_features(tl_options INTERFACE cxx_std_17)
target_compile_options(tl_options INTERFACE -Wall -Wextra)
target_compile_definitions(tl_options INTERFACE QT_DEPRECATED_WARNINGS QT_NO_CAST_FROM_BYTEARRAY)
if(TL_SANITIZE)
    target_compile_options(tl_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(tl_options INTERFACE -fsanitize=address,undefined)
endif()
