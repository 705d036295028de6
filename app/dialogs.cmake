# The about dialog and the skin choice dialog, linked into the main window.
add_library(qv_dialogs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/about_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/about_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/skin_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/skin_dialog.h
)
target_include_directories(qv_dialogs PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qv_dialogs PUBLIC qv_look qv_resources Qt6::Widgets)

# Pictures of every look for a person to check (scripts/screenshots.sh).
add_executable(qv_screenshots EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/screenshots.cpp)
target_link_libraries(qv_screenshots PRIVATE qv_dialogs)
