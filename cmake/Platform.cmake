# Compiler and platform differences, kept in one place so the CMake files of
# the libraries and programs stay free of compiler-specific flags.

option(PROJECT_WARNINGS_AS_ERRORS "Treat warnings in the project's own code as errors" ON)

# Warnings for every target defined after the call, in this folder and below.
macro(project_enable_warnings)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        add_compile_options(-Wall -Wextra)
        if(PROJECT_WARNINGS_AS_ERRORS)
            add_compile_options(-Werror)
        endif()
    elseif(MSVC)
        add_compile_options(/W4)
        if(PROJECT_WARNINGS_AS_ERRORS)
            add_compile_options(/WX)
        endif()
    endif()
endmacro()

# A Windows program whose entry point is wmain / wWinMain. MinGW must be told;
# MSVC finds the wide entry point by itself.
function(project_unicode_entry target)
    if(MINGW)
        target_link_options(${target} PRIVATE -municode)
    endif()
endfunction()
