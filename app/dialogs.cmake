# The about dialog, the skin choice dialog and the main window's pictures,
# linked into the main window.
add_library(qv_dialogs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/about_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/about_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/skin_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/skin_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/window_look.cpp ${CMAKE_CURRENT_LIST_DIR}/window_look.h
)
target_include_directories(qv_dialogs PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qv_dialogs PUBLIC qv_look qv_resources Qt6::Widgets)

# Pictures of every look for a person to check (scripts/screenshots.sh).
add_executable(qv_screenshots EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/screenshots.cpp)
target_link_libraries(qv_screenshots PRIVATE qv_dialogs)
if(TARGET qv_app)
  target_compile_definitions(qv_screenshots PRIVATE QV_HAVE_MAIN_WINDOW)
  target_link_libraries(qv_screenshots PRIVATE qv_app)
endif()
