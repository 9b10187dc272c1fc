<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ChannelProgramForm</name>
    <message>
        <source>程式数量：</source>
        <translation>Programs:</translation>
    </message>
    <message>
        <source>程式数量:</source>
        <translation>Programs:</translation>
    </message>
</context>
<context>
    <name>DspProgramForm</name>
    <message>
        <source>保存程式</source>
        <translation>Save program</translation>
    </message>
    <message>
        <source>加载程式</source>
        <translation>Load program</translation>
    </message>
    <message>
        <source>删除程式</source>
        <translation>Delete program</translation>
    </message>
    <message>
        <source>导出到PC</source>
        <translation>Export to PC</translation>
    </message>
    <message>
        <source>从PC导入</source>
        <translation>Import from PC</translation>
    </message>
    <message>
        <source>转换导出到PC</source>
        <translation>Convert and export to PC</translation>
    </message>
    <message>
        <source>全部导出到PC</source>
        <translation>Export all to PC</translation>
    </message>
    <message>
        <source>全部从PC导入</source>
        <translation>Import all from PC</translation>
    </message>
    <message>
        <source>恢复出厂配置</source>
        <translation>Restore factory configuration</translation>
    </message>
    <message>
        <source>上次加载：</source>
        <translation>Last loaded:</translation>
    </message>
    <message>
        <source>0 系统默认</source>
        <translation>0 System default</translation>
    </message>
    <message>
        <source>程式名不能为空</source>
        <translation>The program name cannot be empty</translation>
    </message>
    <message>
        <source>程式名不能超过40个字符</source>
        <translation>The program name cannot exceed 40 characters</translation>
    </message>
    <message>
        <source>只能包含数字、字符或下划线</source>
        <translation>Only digits, letters, '-' or '_'</translation>
    </message>
    <message>
        <source>请输入程式名</source>
        <translation>Enter the program name</translation>
    </message>
    <message>
        <source>系统默认程式不能修改</source>
        <translation>The system default program cannot be changed</translation>
    </message>
    <message>
        <source>请选择要保存的程式序号</source>
        <translation>Choose the program number to save</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Saving failed</translation>
    </message>
    <message>
        <source>请选择要加载的程式序号</source>
        <translation>Choose the program number to load</translation>
    </message>
    <message>
        <source>加载系统默认程式</source>
        <translation>Load the system default program</translation>
    </message>
    <message>
        <source>请选择存在的程式序号</source>
        <translation>Choose an existing program number</translation>
    </message>
    <message>
        <source>该配置为旧版本，不能加载，可以转换为新版本后再导入</source>
        <translation>This is an old-version configuration and cannot be loaded. Convert it to the new version, then import it.</translation>
    </message>
    <message>
        <source>加载成功</source>
        <translation>Loaded</translation>
    </message>
    <message>
        <source>加载失败</source>
        <translation>Loading failed</translation>
    </message>
    <message>
        <source>请选择要删除的程式序号</source>
        <translation>Choose the program number to delete</translation>
    </message>
    <message>
        <source>系统默认程式不能删除</source>
        <translation>The system default program cannot be deleted</translation>
    </message>
    <message>
        <source>不能删除当前使用的程式</source>
        <translation>The program in use cannot be deleted</translation>
    </message>
    <message>
        <source>删除成功</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>获取当前程式名失败</source>
        <translation>Reading the current program name failed</translation>
    </message>
    <message>
        <source>加载结果未知</source>
        <translation>Outcome of the load unknown</translation>
    </message>
    <message>
        <source>正在读取当前程式，请稍候</source>
        <translation>Reading the current program, please wait</translation>
    </message>
    <message>
        <source>请检查配置采样率是否匹配</source>
        <translation>Check whether the configuration's sample rate matches</translation>
    </message>
    <message>
        <source>删除失败</source>
        <translation>Deleting failed</translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>*.dt;;*.*</source>
        <translation>*.dt;;*.*</translation>
    </message>
    <message>
        <source>导出失败</source>
        <translation>Export failed</translation>
    </message>
    <message>
        <source>导出成功</source>
        <translation>Exported</translation>
    </message>
    <message>
        <source>请选择要导出的程式序号</source>
        <translation>Choose the program number to export</translation>
    </message>
    <message>
        <source>系统默认程式不能导出</source>
        <translation>The system default program cannot be exported</translation>
    </message>
    <message>
        <source>Wrong Version!</source>
        <translation>Wrong Version!</translation>
    </message>
    <message>
        <source>Convert Failed!</source>
        <translation>Convert Failed!</translation>
    </message>
    <message>
        <source>请选择要转换的程式序号</source>
        <translation>Choose the program number to convert</translation>
    </message>
    <message>
        <source>该配置不需要转换</source>
        <translation>This configuration needs no conversion</translation>
    </message>
    <message>
        <source>请选择要导入的程式序号</source>
        <translation>Choose the program number to import into</translation>
    </message>
    <message>
        <source>离线模式下不能导入系统默认程式</source>
        <translation>The system default program cannot be imported offline</translation>
    </message>
    <message>
        <source>导入程式会替换选中的程式，是否继续导入?</source>
        <translation>Importing replaces the selected program. Continue?</translation>
    </message>
    <message>
        <source>选择配置文件</source>
        <translation>Choose a configuration file</translation>
    </message>
    <message>
        <source>打开文件出错</source>
        <translation>Error opening the file</translation>
    </message>
    <message>
        <source>文件解析出错</source>
        <translation>Error parsing the file</translation>
    </message>
    <message>
        <source>不是合法的配置文件</source>
        <translation>Not a valid configuration file</translation>
    </message>
    <message>
        <source>程式名不合法，未导入：</source>
        <translation>Invalid program names, nothing imported: </translation>
    </message>
    <message>
        <source>配置文件版本低，是否转换后导入?</source>
        <translation>The file's version is old. Convert it and import?</translation>
    </message>
    <message>
        <source>转换出错</source>
        <translation>Conversion error</translation>
    </message>
    <message>
        <source>导入成功</source>
        <translation>Imported</translation>
    </message>
    <message>
        <source>导入失败,通道不匹配</source>
        <translation>Import failed: the channels do not match</translation>
    </message>
    <message>
        <source>导入失败</source>
        <translation>Import failed</translation>
    </message>
    <message>
        <source>离线模式下不能全部导出</source>
        <translation>Export of all programs is not available offline</translation>
    </message>
    <message>
        <source>没有可以导出的程式</source>
        <translation>There is no program to export</translation>
    </message>
    <message>
        <source>正在导出，请稍候</source>
        <translation>An export is running, please wait</translation>
    </message>
    <message>
        <source>离线模式下不能全部导入</source>
        <translation>Import of all programs is not available offline</translation>
    </message>
    <message>
        <source>正在导入，请稍候</source>
        <translation>An import is running, please wait</translation>
    </message>
    <message>
        <source>导入程式会替换已有的程式，是否继续导入?</source>
        <translation>Importing replaces the existing programs. Continue?</translation>
    </message>
    <message>
        <source>*.dtl;;*.*</source>
        <translation>*.dtl;;*.*</translation>
    </message>
    <message>
        <source>没有程式数据</source>
        <translation>No program data</translation>
    </message>
    <message>
        <source>获取配置失败</source>
        <translation>Reading the configuration failed</translation>
    </message>
    <message>
        <source>程式%1已改变，未执行操作</source>
        <translation>Program %1 has changed on the device; nothing was done</translation>
    </message>
</context>
<context>
    <name>ManageProgramForm</name>
    <message>
        <source>程式名不能为空</source>
        <translation>The program name cannot be empty</translation>
    </message>
    <message>
        <source>程式名不能超过40个字符</source>
        <translation>The program name cannot exceed 40 characters</translation>
    </message>
    <message>
        <source>只能包含数字、字符或下划线</source>
        <translation>Only digits, letters, '-' or '_'</translation>
    </message>
    <message>
        <source>请输入增加的程式名</source>
        <translation>Enter the name of the new program</translation>
    </message>
    <message>
        <source>增加成功</source>
        <translation>Added</translation>
    </message>
    <message>
        <source>请选择修改的程式</source>
        <translation>Choose the program to change</translation>
    </message>
    <message>
        <source>请输入修改的程式名</source>
        <translation>Enter the new program name</translation>
    </message>
    <message>
        <source>修改成功</source>
        <translation>Changed</translation>
    </message>
    <message>
        <source>请选择要删除的程式序号</source>
        <translation>Choose the program number to delete</translation>
    </message>
    <message>
        <source>是否删除程式</source>
        <translation>Delete the program</translation>
    </message>
    <message>
        <source>删除成功</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>请选择要导出的程式序号</source>
        <translation>Choose the program number to export</translation>
    </message>
    <message>
        <source>通道程式管理</source>
        <translation>Channel program management</translation>
    </message>
    <message>
        <source>新增程式</source>
        <translation>Add program</translation>
    </message>
    <message>
        <source>修改程式</source>
        <translation>Rename program</translation>
    </message>
    <message>
        <source>删除程式</source>
        <translation>Delete program</translation>
    </message>
    <message>
        <source>导出到PC</source>
        <translation>Export to PC</translation>
    </message>
    <message>
        <source>从PC导入</source>
        <translation>Import from PC</translation>
    </message>
    <message>
        <source>全部导出到PC</source>
        <translation>Export all to PC</translation>
    </message>
    <message>
        <source>转换导出到PC</source>
        <translation>Convert and export to PC</translation>
    </message>
    <message>
        <source>全部从PC导入</source>
        <translation>Import all from PC</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>程式名称</source>
        <translation>Program name</translation>
    </message>
</context>
<context>
    <name>ProgramItemForm</name>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>程式名称</source>
        <translation>Program name</translation>
    </message>
    <message>
        <source>系统默认</source>
        <translation>System default</translation>
    </message>
</context>
</TS>
