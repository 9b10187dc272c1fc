# Compiler settings every target of ours links.
add_library(tl_options INTERFACE)
target_compile_features(tl_options INTERFACE cxx_std_17)
target_compile_options(tl_options INTERFACE -Wall -Wextra)
target_compile_definitions(tl_options INTERFACE QT_DEPRECATED_WARNINGS QT_NO_CAST_FROM_BYTEARRAY)
if(TL_SANITIZE)
    # -O1 and line tables only: the instrumented build compiles every target a second time, and
    # that is most of its cost; stacks in reports keep file and line. GCC's "undefined" leaves out
    # float-cast-overflow: a double beyond the int range cast to int is named on its own.
    target_compile_options(tl_options INTERFACE
        -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined,float-cast-overflow
        $<$<CONFIG:RelWithDebInfo>:-O1$<SEMICOLON>-g1>)
    target_link_options(tl_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()

# Linking some 140 test programs against libraries with full debug info: lld does it in a third
# of the time of the default linker. Used when it is there (tl.sh installs it).
option(TL_FAST_LINKER "Link with lld when it is installed" ON)
if(TL_FAST_LINKER AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld TL_HAVE_LLD)
    if(TL_HAVE_LLD)
        target_link_options(tl_options INTERFACE -fuse-ld=lld)
    endif()
endif()

# Some 180 test programs link the project's libraries. Linked in statically, each program carries a
# copy of them: the two trees took 21 GB, and a machine with less free disk failed its tests. The
# sanitizer tree makes them shared libraries (its programs are only tested); the normal tree keeps
# the programs and benchmarks as they ship, and both trees compress the debug info they link.
option(TL_SHARED_LIBS "Build the project's libraries as shared libraries" ${TL_SANITIZE})
set(BUILD_SHARED_LIBS ${TL_SHARED_LIBS})
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    include(CheckLinkerFlag)
    check_linker_flag(CXX -Wl,--compress-debug-sections=zlib TL_HAVE_COMPRESSED_DEBUG)
    if(TL_HAVE_COMPRESSED_DEBUG)
        target_link_options(tl_options INTERFACE -Wl,--compress-debug-sections=zlib)
    endif()
endif()

# Most of a compile here is parsing Qt's headers again: precompile them. A target's precompiled
# header is only taken when its Qt modules (QT_*_LIB) match those it was made with.
option(TL_PCH "Precompile the Qt headers" ON)
set(TL_PCH_CORE <QtCore> <QtNetwork>)
set(TL_PCH_WIDGETS <QtCore> <QtNetwork> <QtGui> <QtWidgets>)
# tl_precompile_qt(<target> CORE|WIDGETS)
function(tl_precompile_qt target kind)
    if(TL_PCH)
        target_precompile_headers(${target} PRIVATE ${TL_PCH_${kind}})
    endif()
endfunction()

# Unity builds: a library's sources compiled a batch at a time, so Qt's headers are parsed once per
# batch instead of once per file; most of a compile here is that parsing. Off for a build that
# wants one file's errors alone (-DTL_UNITY=OFF).
option(TL_UNITY "Compile the large libraries and devsim in batches" ON)
set(TL_UNITY_BATCH 8)
# tl_unity(<target> [SKIP <source>...]): batch the sources of a target. Sources named under SKIP
# (paths from the top of the tree) keep a compile of their own: their file-local helpers share a
# name with a neighbour's.
function(tl_unity target)
    cmake_parse_arguments(U "" "" "SKIP" ${ARGN})
    if(TL_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TL_UNITY_BATCH})
        list(TRANSFORM U_SKIP PREPEND ${CMAKE_SOURCE_DIR}/)
        if(U_SKIP)
            set_source_files_properties(${U_SKIP} TARGET_DIRECTORY ${target}
                                        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endif()
endfunction()
