# The looks, the stored skin choice and the web-site address; Qt.
add_library(qv_look STATIC
  ${CMAKE_CURRENT_LIST_DIR}/skins.cpp ${CMAKE_CURRENT_LIST_DIR}/skins.h
  ${CMAKE_CURRENT_LIST_DIR}/skin_setting.cpp ${CMAKE_CURRENT_LIST_DIR}/skin_setting.h
  ${CMAKE_CURRENT_LIST_DIR}/web_site.cpp ${CMAKE_CURRENT_LIST_DIR}/web_site.h
)
target_include_directories(qv_look PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qv_look PUBLIC qv_resources qv_settings Qt6::Widgets)
